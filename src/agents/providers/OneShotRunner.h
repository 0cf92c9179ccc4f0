#pragma once
// One non-conversational `claude -p` run (thread titles, archive summaries).
// It never bypasses permissions: no tools at all, no MCP servers, one turn,
// standard input from the null device (or, for a prompt too long for the
// command line, the prompt and then its end), and a time-out after which the run's
// whole process group is killed.
#include "core/Result.h"

#include <QProcessEnvironment>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velmo {

enum class OneShotError { binaryNotFound, failedToLaunch, exitedWithError, timedOut, invalidOutput };
QString describe(OneShotError error);

// A failed run: its kind and what the system and the tool said about it.
struct OneShotFailure {
    OneShotError error = OneShotError::failedToLaunch;
    QString executable;  // the `claude` the run looked for
    int exitStatus = 0;  // exitedWithError: the tool's exit status
    QString launchError; // failedToLaunch: why the process did not start
    // exitedWithError, timedOut: the last lines the tool printed (its standard
    // output, then its error output), none when it printed nothing.
    std::optional<QString> toolOutput;
};
// The failure's kind, then the tool's last lines.
QString describe(const OneShotFailure& failure);

struct OneShotRequest {
    QString prompt;
    QString model = QStringLiteral("haiku");
    QString workingDirectory; // empty: the app's own
    int timeoutMs = 20000;
};

class OneShotRunner {
public:
    // Which `claude` a run starts, asked at each run (awaited).
    using ExecutableLocator = std::function<QCoro::Task<QString>()>;

    // Without an environment, runs get the login environment (awaited);
    // without a locator, they start the managed executable.
    explicit OneShotRunner(std::optional<QProcessEnvironment> environment = std::nullopt,
                           ExecutableLocator locator = {});

    // The managed Claude Code executable: ~/.velmo/bin/claude.
    static QString claudeExecutable();
    // The run's arguments, its prompt the last one unless it is too long for
    // one argument and goes on standard input instead.
    static QStringList arguments(const OneShotRequest& request);

    // The tool's standard output as text.
    QCoro::Task<Result<QString, OneShotError>> run(OneShotRequest request) const;
    // The same, with the exit status or launch error of a failure.
    QCoro::Task<Result<QString, OneShotFailure>> runWithDetails(OneShotRequest request) const;

private:
    std::optional<QProcessEnvironment> m_environment;
    ExecutableLocator m_locator;
};

} // namespace velmo
