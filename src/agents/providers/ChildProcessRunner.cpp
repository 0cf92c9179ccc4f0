#include "agents/providers/ChildProcessRunner.h"

#include "agents/providers/ToolProcessGroups.h"
#include "platform/LoginEnvironment.h"

#include <QProcess>
#include <QStandardPaths>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcoroprocess.h>
#include <qcoro/qcorosignal.h>

#include <QPointer>
#include <chrono>

#include <csignal>
#include <unistd.h>

namespace velmo {

namespace {

// `program` itself when it holds a slash, else its first match in `folders`.
QString findIn(const QString& program, const QStringList& folders)
{
    if (program.contains(QLatin1Char('/')))
        return program;
    return folders.isEmpty() ? QString() : QStandardPaths::findExecutable(program, folders);
}

} // namespace

QString findProgram(const QString& program, const QProcessEnvironment& environment)
{
    return findIn(program, environment.value(QStringLiteral("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts));
}

QString findToolProgram(const QString& program, const QProcessEnvironment& environment)
{
    return findIn(program, LoginEnvironment::programSearchPath(environment));
}

QCoro::Task<QProcessEnvironment> childEnvironment(std::optional<QProcessEnvironment> fixed)
{
    if (fixed)
        co_return LoginEnvironment::forChild(*fixed);
    const QProcessEnvironment login = co_await LoginEnvironment::shared();
    co_return LoginEnvironment::forChild(login);
}

// The state leaves Starting for Running or, on a failed start, NotRunning;
// awaiting `started` alone would sit out the whole time-out on a failure.
QCoro::Task<bool> childStarted(QProcess* child, int timeoutMs)
{
    QPointer<QProcess> guard(child);
    if (child->state() == QProcess::Starting)
        co_await qCoro(child, &QProcess::stateChanged, std::chrono::milliseconds(timeoutMs));
    co_return guard && guard->state() == QProcess::Running;
}

QCoro::Task<ChildProcessOutcome> runChildProcess(ChildProcessRequest request)
{
    ChildProcessOutcome outcome;
    QProcess child;
    child.setProcessEnvironment(request.environment);
    if (!request.standardInput)
        child.setStandardInputFile(QProcess::nullDevice());
    if (!request.workingDirectory.isEmpty())
        child.setWorkingDirectory(request.workingDirectory);
    // Its own process group, so a time-out ends whatever the child started,
    // and it ends with the app. Its callers run on the app's main thread.
    child.setChildProcessModifier([app = ::getpid()] { ToolProcessGroups::becomeGroupLeader(app); });
    const QString found = findProgram(request.program, request.environment);
    const QString program = found.isEmpty() ? request.program : found;
    // (co_await is kept out of conditions and away from conditional
    // operators: GCC 12 miscompiles some of those.)
    child.start(program, request.arguments);
    const bool started = co_await childStarted(&child, request.timeoutMs);
    if (!started) {
        outcome.errorString = child.errorString();
        co_return outcome;
    }
    outcome.started = true;
    if (request.standardInput) {
        child.write(*request.standardInput);
        child.closeWriteChannel();
    }
    const qint64 pid = child.processId();
    const bool finished = co_await qCoro(child).waitForFinished(request.timeoutMs);
    if (!finished) {
        outcome.timedOut = true;
        ::kill(-static_cast<pid_t>(pid), SIGKILL);
        co_await qCoro(child).waitForFinished(2000);
    }
    outcome.normalExit = child.exitStatus() == QProcess::NormalExit;
    outcome.exitCode = child.exitCode();
    outcome.standardOutput = child.readAllStandardOutput();
    outcome.standardError = child.readAllStandardError();
    co_return outcome;
}

} // namespace velmo
