#pragma once
// The user's login environment, captured once from the login shell and reused
// for every child process, so tools see the PATH the user's terminal sees.
// The shell runs on a worker thread: the GUI thread only ever awaits the result.
#include <QFuture>
#include <QProcessEnvironment>
#include <QStringList>

namespace velmo {

class LoginEnvironment {
public:
    // Starts the capture on a worker thread the first time it is called; later
    // calls do nothing. Called at start-up so the environment is ready before
    // the first child needs it.
    static void startCapture();
    // The captured environment (this process's own when the shell has never worked),
    // starting the capture if nobody has. Await it; never block on it.
    static QFuture<QProcessEnvironment> shared();
    // Captures again, for a wait on a tool the user installs meanwhile (a new
    // login shell finds a folder such as ~/.local/bin that the first one did
    // not have): the new capture is the shared one from now on. One that
    // fails gives the last capture that worked.
    static QFuture<QProcessEnvironment> recapture();
    // Counts the captures made the shared one: a holder of an older one takes
    // the new one at its next need.
    static int generation();

    // Runs `shell -l -i -c 'env -0'` and parses what it prints after a line
    // of its own (what the profile prints is no variable); nullopt on failure
    // or time-out. Blocks for up to `timeoutMs`: worker threads only.
    static std::optional<QProcessEnvironment> capture(const QString& shell, int timeoutMs);
    // Parses NUL-separated NAME=value records.
    static QProcessEnvironment parseEnvZero(const QByteArray& output);
    // The user's login shell from the password database ("/bin/sh" when unknown).
    static QString loginShell();

    // The environment a child process gets: `base` without the app's own secrets.
    static QProcessEnvironment forChild(const QProcessEnvironment& base);
    // Names of variables that hold the app's secrets and never reach children.
    static QStringList secretVariableNames();
    // Where programs are looked for: the folders of `login`'s PATH first, then
    // those of this process's own PATH that it lacks (a terminal that exported
    // PATH, or a desktop entry's environment, can know a folder the login
    // shell does not).
    static QStringList programSearchPath(const QProcessEnvironment& login);
    // Moves the app's secrets out of this process's environment, so that no
    // child inherits them, including those Qt and the desktop start (the URL
    // opener, the web engine's helpers); `secret` still reads them. Called once
    // at start-up, before any thread or child starts.
    static void withholdSecrets();
    // A secret's value: the one withheld at start-up, else the environment's.
    static QString secret(const QString& name);
};

} // namespace velmo
