#pragma once
// One non-conversational `claude -p` run (thread titles, archive summaries).
// It never bypasses permissions: no tools at all, no MCP servers, one turn,
// standard input from the null device, and a time-out after which the run's
// whole process group is killed.
#include "core/Result.h"

#include <QProcessEnvironment>
#include <QString>
#include <qcoro/qcorotask.h>

namespace velmo {

enum class OneShotError { binaryNotFound, failedToLaunch, exitedWithError, timedOut, invalidOutput };
QString describe(OneShotError error);

struct OneShotRequest {
    QString prompt;
    QString model = QStringLiteral("haiku");
    QString workingDirectory; // empty: the app's own
    int timeoutMs = 20000;
};

class OneShotRunner {
public:
    explicit OneShotRunner(QProcessEnvironment environment = defaultEnvironment());

    // The managed Claude Code executable: ~/.velmo/bin/claude.
    static QString claudeExecutable();
    static QStringList arguments(const OneShotRequest& request);

    // The tool's standard output as text.
    QCoro::Task<Result<QString, OneShotError>> run(OneShotRequest request) const;

private:
    static QProcessEnvironment defaultEnvironment();
    QProcessEnvironment m_environment;
};

} // namespace velmo
