// Velmo's entry point: one running app per user, the composition of its
// parts, and an orderly exit on Quit, SIGTERM and SIGINT (and an immediate one
// when the X server goes away).
#include "app/AppComposition.h"
#include "app/StoreFailureWindow.h"
#include "persistence/ObjectStore.h"
#include "platform/LoginEnvironment.h"
#include "core/AppLogging.h"
#include "core/FatalSignalTrace.h"
#include "core/Log.h"
#include "app/environment/SingleInstance.h"
#include "persistence/ObjectStore.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

using namespace velmo;

namespace {

int g_signalPipe[2] = {-1, -1};

void onSignal(int signalNumber)
{
    const char byte = static_cast<char>(signalNumber);
    [[maybe_unused]] auto written = ::write(g_signalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT end the event loop from the main thread.
void installQuitSignals(QApplication& app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
        char byte = 0;
        [[maybe_unused]] auto got = ::read(g_signalPipe[0], &byte, 1);
        logInfo(app) << QStringLiteral("app: received signal %1, quitting").arg(int(byte));
        app.quit();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}


// A write to a peer that has gone (the X server) fails with EPIPE, which its
// caller handles, instead of ending the app by SIGPIPE. Qt ignores SIGPIPE
// itself, but only once it starts a process, after the X connection is made.
// A handler rather than SIG_IGN: a child started meanwhile gets SIGPIPE's
// default back at exec, as it would not inherit an ignored one.
void onBrokenPipe(int) {}

void keepBrokenPipesFromEndingTheApp()
{
    struct sigaction action {};
    action.sa_handler = onBrokenPipe;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &action, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    // A crash prints its stack, also where the app runs under a test.
    installFatalSignalTrace();
    // Before any thread or child starts: no child inherits the app's secrets.
    LoginEnvironment::withholdSecrets();
    keepBrokenPipesFromEndingTheApp();
    QApplication::setOrganizationName(QStringLiteral("Velmo"));
    QApplication::setOrganizationDomain(QStringLiteral("velmo.org"));
    QApplication::setApplicationName(QStringLiteral("Velmo"));
    QApplication::setApplicationVersion(QStringLiteral(VELMO_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("org.velmo.Velmo"));
    configureAppLogging();
    // Chromium will not start its sandbox for root and would end the app
    // there; as root the web views run without it, and the log says so.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        logWarning(app) << QStringLiteral("app: running as root: web views run without Chromium's sandbox");
    }
    AppComposition::prepareProcess();

    QApplication app(argc, argv);
    AppComposition::prepareApplication(app);

    // Before anything opens the store: the one app that holds its lock runs.
    SingleInstance instance;
    if (const auto claim = instance.claim(ObjectStore::defaultPath()); claim != SingleInstance::Claim::first) {
        if (claim == SingleInstance::Claim::handedOver) {
            logInfo(app) << QStringLiteral("app: ") + instance.claimText(claim);
            return 0;
        }
        logError(app) << QStringLiteral("app: ") + instance.claimText(claim);
        // A store it cannot even lock is shown as one it cannot open.
        if (claim == SingleInstance::Claim::lockFailed) {
            installQuitSignals(app);
            return StoreFailureWindow::run(ObjectStore::defaultPath(), instance.lockFailure());
        }
        return 1;
    }
    installQuitSignals(app);
    logInfo(app) << QStringLiteral("app: starting %1").arg(appVersionLabel());
    LoginEnvironment::startCapture();

    AppComposition composition(instance);
    if (const auto failure = composition.start()) {
        const QString path = ObjectStore::defaultPath();
        logError(app) << QStringLiteral("app: could not open the store %1: %2").arg(path, failure->description());
        return StoreFailureWindow::run(path, *failure);
    }

    const int status = app.exec();
    logInfo(app) << QStringLiteral("app: terminated cleanly");
    return status;
}
