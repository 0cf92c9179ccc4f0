#pragma once
// A throwaway home for one run of the real executable, so that a test never
// touches the tester's own settings, store or running app.
#include "support/AppOutput.h"
#include "support/PublicHostGuard.h"
#include "support/TestWatchdog.h"

#include <QDebug>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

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

// Watches the app a test started, from its making to the end of the test
// function. While it lives, the test's watchdog (support/TestWatchdog.h)
// prints the app's output and its threads' stacks if the test runs out of
// time. When the function ends, however it ends: an app that crashed has its
// output, with the stack its crash handler printed, put in the test's log; a
// failed test prints the app's output and every thread's stack of the app
// (while it runs) and of the test.
class AppCrashReport {
public:
    AppCrashReport(QProcess& app, const AppOutput& output)
        : m_app(app)
        , m_output(output)
        , m_source(QStringLiteral("the app's output"), [this] { return m_output.text(); })
    {
        m_look.setInterval(200);
        QObject::connect(&m_look, &QTimer::timeout, [this] { look(); });
        m_look.start();
        look();
    }
    ~AppCrashReport()
    {
        m_look.stop();
        look();
        if (m_app.state() == QProcess::NotRunning && m_app.exitStatus() == QProcess::CrashExit) {
            qWarning().noquote() << "the app crashed; its output:\n" + QString::fromUtf8(m_output.text());
            return;
        }
        printFailureReport();
    }
    AppCrashReport(const AppCrashReport&) = delete;
    AppCrashReport& operator=(const AppCrashReport&) = delete;

private:
    // On the test's thread: the process the watchdog's thread may ask gdb about.
    void look() { m_source.setPid(m_app.state() == QProcess::Running ? m_app.processId() : 0); }

    QProcess& m_app;
    const AppOutput& m_output;
    QTimer m_look;
    ReportSource m_source;
};

} // namespace velmo::test
