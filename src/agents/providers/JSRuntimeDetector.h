#pragma once
// Finds a JavaScript runtime able to run the MCP server script: Bun >= 1 or
// Node.js >= 20, at fixed places first, then on the login environment's PATH.
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <qcoro/qcorotask.h>
#include <variant>

namespace velmo {

enum class JSRuntime { bun, node };
QString rawValue(JSRuntime runtime);

struct RuntimeInfo {
    JSRuntime runtime = JSRuntime::node;
    QString path;
    QString version; // cleaned: "20.11.0"
};

struct RuntimeError {
    enum class Kind { notFound, versionTooLow };
    Kind kind = Kind::notFound;
    JSRuntime runtime = JSRuntime::node;
    QString found;
    QString minimum;     // "1.0" or "20.0"
    QString launchError; // the version check could not start (kind notFound)
};

struct RuntimeCandidate {
    JSRuntime runtime;
    QString path;
};

class JSRuntimeDetector {
public:
    // Without an environment, lookups use the login environment (awaited).
    explicit JSRuntimeDetector(std::optional<QProcessEnvironment> environment);

    // Bun (home, /opt/homebrew, /usr/local), then Node.js (/opt/homebrew,
    // /usr/local, /usr/bin, ~/.nvm/current, ~/.volta).
    static QList<RuntimeCandidate> defaultCandidates(bool includeBun);
    void setCandidates(QList<RuntimeCandidate> candidates) { m_candidates = std::move(candidates); }
    // Whether the PATH lookup may answer Bun (Node.js is always looked up).
    void setAcceptsBun(bool accepts) { m_acceptsBun = accepts; }
    // How many integer pieces a version needs to count as found (Claude's check
    // wants major and minor, Codex's the major alone).
    void setMinimumVersionPieces(int pieces) { m_minimumPieces = pieces; }

    // Told of each candidate that fails its check, in order, for the caller's log line.
    using FailureReport = std::function<void(const QString& path, const RuntimeError& error)>;
    // The first candidate that validates; else the last validation failure, or notFound.
    QCoro::Task<std::variant<RuntimeInfo, RuntimeError>> detect(FailureReport report);
    // Runs `<path> --version` (5 s) and checks the major version.
    QCoro::Task<std::variant<RuntimeInfo, RuntimeError>> validate(JSRuntime runtime, QString path);
    // The version text without blanks and a leading "v"; its integer pieces.
    static QString cleanVersion(const QString& output);
    static QList<int> versionNumbers(const QString& cleaned);

private:
    std::optional<QProcessEnvironment> m_environment;
    QList<RuntimeCandidate> m_candidates;
    bool m_acceptsBun = true;
    int m_minimumPieces = 2;
};

} // namespace velmo
