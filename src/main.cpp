// Velmo's entry point: the application object, its menu-bar item and an
// orderly exit on Quit, SIGTERM and SIGINT.
#include "app/core/Log.h"

#include <QAction>
#include <QApplication>
#include <QLoggingCategory>
#include <QMenu>
#include <QSocketNotifier>
#include <QSystemTrayIcon>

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
        log(LogChannel::app, QStringLiteral("app: received signal %1, quitting").arg(int(byte)));
        app.quit();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

void configureLogging()
{
    qSetMessagePattern(QStringLiteral("%{message}"));
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        QLoggingCategory::setFilterRules(QStringLiteral("org.velmo.Velmo.*.debug=false"));
}

QSystemTrayIcon* createMenuBarItem(QApplication& app)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        log(LogChannel::app, QStringLiteral("delegate: no system tray available; menu-bar item not shown"));
        return nullptr;
    }
    auto* tray = new QSystemTrayIcon(QIcon(QStringLiteral(":/icons/tray.svg")), &app);
    tray->setToolTip(appVersionLabel());
    auto* menu = new QMenu;
    QObject::connect(&app, &QObject::destroyed, menu, [menu] { delete menu; });
    QObject::connect(menu->addAction(QStringLiteral("Quit Velmo")), &QAction::triggered, &app, &QApplication::quit);
    tray->setContextMenu(menu);
    tray->show();
    return tray;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication::setOrganizationName(QStringLiteral("Velmo"));
    QApplication::setOrganizationDomain(QStringLiteral("velmo.org"));
    QApplication::setApplicationName(QStringLiteral("Velmo"));
    QApplication::setApplicationVersion(QStringLiteral(VELMO_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("org.velmo.Velmo"));
    configureLogging();

    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    installQuitSignals(app);
    log(LogChannel::app, QStringLiteral("app: starting %1").arg(appVersionLabel()));

    QSystemTrayIcon* tray = createMenuBarItem(app);
    const int status = app.exec();
    delete tray;
    log(LogChannel::app, QStringLiteral("app: terminated cleanly"));
    return status;
}
