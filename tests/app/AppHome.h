#pragma once
// A throwaway home for one run of the real executable, so that a test never
// touches the tester's own settings, store or running app.
#include "support/PublicHostGuard.h"

#include <QDebug>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace velmo::test {

// The system environment with HOME and the XDG folders inside `home`; the
// single-instance socket follows the config folder, so a running app is not asked to show itself.
// The app's own services (release and version hosts, usage events) are at
// the closed loopback port the in-process tests use (core/ServiceRoot.h).
inline QProcessEnvironment isolatedAppEnvironment(const QTemporaryDir& home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
    env.insert(QStringLiteral("VELMO_SERVICE_ROOT"), closedLoopbackUrl().toString());
    return env;
}

// When the test function ends, however it ends: an app that crashed has its
// output, with the stack its crash handler printed, put in the test's log.
// `output` is what the test has read of the app's output so far.
class AppCrashReport {
public:
    AppCrashReport(QProcess& app, const QByteArray& output) : m_app(app), m_output(output) {}
    ~AppCrashReport()
    {
        if (m_app.state() == QProcess::NotRunning && m_app.exitStatus() == QProcess::CrashExit)
            qWarning().noquote() << "the app crashed; its output:\n" + QString::fromUtf8(m_output + m_app.readAll());
    }
    AppCrashReport(const AppCrashReport&) = delete;
    AppCrashReport& operator=(const AppCrashReport&) = delete;

private:
    QProcess& m_app;
    const QByteArray& m_output;
};

} // namespace velmo::test
