#include "agents/providers/JSRuntimeDetector.h"

#include "agents/providers/ChildProcessRunner.h"
#include "core/Log.h"

#include <QDir>
#include <QFileInfo>

namespace velmo {

namespace {

constexpr int kVersionCheckTimeoutMs = 5000;

int minimumMajor(JSRuntime runtime)
{
    return runtime == JSRuntime::bun ? 1 : 20;
}

} // namespace

QString rawValue(JSRuntime runtime)
{
    return runtime == JSRuntime::bun ? QStringLiteral("bun") : QStringLiteral("node");
}

JSRuntimeDetector::JSRuntimeDetector(QProcessEnvironment environment)
    : m_environment(std::move(environment))
    , m_candidates(defaultCandidates(true))
{
}

QList<RuntimeCandidate> JSRuntimeDetector::defaultCandidates(bool includeBun)
{
    const QString home = QDir::homePath();
    QList<RuntimeCandidate> candidates;
    if (includeBun) {
        for (const QString& path : {home + QStringLiteral("/.bun/bin/bun"), QStringLiteral("/opt/homebrew/bin/bun"),
                                    QStringLiteral("/usr/local/bin/bun")})
            candidates.append({JSRuntime::bun, path});
    }
    for (const QString& path : {QStringLiteral("/opt/homebrew/bin/node"), QStringLiteral("/usr/local/bin/node"),
                                QStringLiteral("/usr/bin/node"), home + QStringLiteral("/.nvm/current/bin/node"),
                                home + QStringLiteral("/.volta/bin/node")})
        candidates.append({JSRuntime::node, path});
    return candidates;
}

QString JSRuntimeDetector::cleanVersion(const QString& output)
{
    QString version = output.trimmed();
    if (version.startsWith(QLatin1Char('v')))
        version.remove(0, 1);
    return version;
}

QList<int> JSRuntimeDetector::versionNumbers(const QString& cleaned)
{
    QList<int> numbers;
    for (const QString& piece : cleaned.split(QLatin1Char('.'), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int number = piece.toInt(&ok);
        if (ok)
            numbers.append(number);
    }
    return numbers;
}

QCoro::Task<std::variant<RuntimeInfo, RuntimeError>> JSRuntimeDetector::validate(JSRuntime runtime, QString path)
{
    ChildProcessRequest request;
    request.program = path;
    request.arguments = QStringList{QStringLiteral("--version")};
    request.environment = m_environment;
    request.timeoutMs = kVersionCheckTimeoutMs;
    const ChildProcessOutcome outcome = co_await runChildProcess(request);
    RuntimeError notFound;
    notFound.runtime = runtime;
    if (!outcome.succeeded())
        co_return notFound;
    const QString version = cleanVersion(QString::fromUtf8(outcome.standardOutput));
    const QList<int> numbers = versionNumbers(version);
    if (numbers.size() < m_minimumPieces)
        co_return notFound;
    if (numbers.first() < minimumMajor(runtime))
    {
        RuntimeError tooLow;
        tooLow.kind = RuntimeError::Kind::versionTooLow;
        tooLow.runtime = runtime;
        tooLow.found = version;
        tooLow.minimum = QString::number(minimumMajor(runtime)) + QStringLiteral(".0");
        co_return tooLow;
    }
    RuntimeInfo info;
    info.runtime = runtime;
    info.path = path;
    info.version = version;
    co_return info;
}

QCoro::Task<std::variant<RuntimeInfo, RuntimeError>> JSRuntimeDetector::detect(QString logPrefix)
{
    // Fixed places first, then what the login environment's PATH finds.
    QList<RuntimeCandidate> attempts;
    for (const RuntimeCandidate& candidate : m_candidates)
        if (QFileInfo::exists(candidate.path))
            attempts.append(candidate);
    QList<JSRuntime> lookups{JSRuntime::node};
    if (m_acceptsBun)
        lookups.prepend(JSRuntime::bun);
    for (JSRuntime runtime : lookups) {
        const QString path = findProgram(rawValue(runtime), m_environment);
        if (!path.isEmpty())
            attempts.append({runtime, path});
    }

    RuntimeError failure;
    for (const RuntimeCandidate& attempt : attempts) {
        auto result = co_await validate(attempt.runtime, attempt.path);
        if (auto* info = std::get_if<RuntimeInfo>(&result))
            co_return *info;
        failure = std::get<RuntimeError>(result);
        logWarning(ai) << logPrefix + QStringLiteral("Runtime validation failed at %1").arg(attempt.path);
    }
    co_return failure;
}

} // namespace velmo
