#pragma once
// The user's login environment, captured once from the login shell and reused
// for every child process, so tools see the PATH the user's terminal sees.
#include <QProcessEnvironment>
#include <QStringList>

namespace velmo {

class LoginEnvironment {
public:
    // Captured on first use (login shell from the password database, 5 s limit);
    // falls back to this process's environment when the shell fails.
    static const QProcessEnvironment& shared();

    // Runs `shell -l -i -c 'env -0'` and parses its output; nullopt on failure or time-out.
    static std::optional<QProcessEnvironment> capture(const QString& shell, int timeoutMs);
    // Parses NUL-separated NAME=value records.
    static QProcessEnvironment parseEnvZero(const QByteArray& output);
    // The user's login shell from the password database ("/bin/sh" when unknown).
    static QString loginShell();

    // The environment a child process gets: `base` without the app's own secrets.
    static QProcessEnvironment forChild(const QProcessEnvironment& base = shared());
    // Names of variables that hold the app's secrets and never reach children.
    static QStringList secretVariableNames();
};

} // namespace velmo
