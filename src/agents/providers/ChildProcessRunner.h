#pragma once
// Runs one short-lived child to completion: program + arguments, the given
// environment, standard input from the null device (or the given bytes, then
// its end), a time-out after which the child is killed. Used for version checks, tool registrations and one-shot runs.
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velmo {

struct ChildProcessOutcome {
    bool started = false;
    bool timedOut = false;
    int exitCode = -1;
    bool normalExit = false;
    QString errorString; // why it did not start
    QByteArray standardOutput;
    QByteArray standardError;

    bool succeeded() const { return started && !timedOut && normalExit && exitCode == 0; }
};

struct ChildProcessRequest {
    QString program;
    QStringList arguments;
    QProcessEnvironment environment;
    QString workingDirectory; // empty: the app's own
    int timeoutMs = 10000;
    // What the child reads, then the end of its input; none: the null device.
    std::optional<QByteArray> standardInput;
};

QCoro::Task<ChildProcessOutcome> runChildProcess(ChildProcessRequest request);

// Awaits the start of a child that start() was called on: true once it runs,
// false as soon as it failed to start, or after `timeoutMs`.
QCoro::Task<bool> childStarted(QProcess* child, int timeoutMs);

// The environment a child starts from: `fixed` when the owner was given one,
// else the login environment without the app's secrets, awaited (its capture
// may still be running at start-up).
QCoro::Task<QProcessEnvironment> childEnvironment(std::optional<QProcessEnvironment> fixed);

// `program` itself when it holds a slash, else its first match on the
// environment's PATH (empty when there is none).
QString findProgram(const QString& program, const QProcessEnvironment& environment);
// The same for an agent tool, which is also looked for on the folders of the
// app's own PATH that the environment's lacks (a terminal that exported PATH
// can know a tool the login shell does not).
QString findToolProgram(const QString& program, const QProcessEnvironment& environment);

} // namespace velmo
