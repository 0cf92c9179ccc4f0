#pragma once
// A throwaway home for one run of the real executable, so that a test never
// touches the tester's own settings, store or running app.
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace velmo::test {

// The system environment with HOME and the XDG folders inside `home`; the
// single-instance socket follows the config folder, so a running app is not asked to show itself.
inline QProcessEnvironment isolatedAppEnvironment(const QTemporaryDir& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
    return env;
}

} // namespace velmo::test
