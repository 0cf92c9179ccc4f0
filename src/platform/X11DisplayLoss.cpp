#include "platform/X11DisplayLoss.h"

#include "core/BufferedLogWriter.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <csignal>
#include <unistd.h>

#include <X11/Xlib.h>
#include <xcb/xcb.h>

namespace velmo {

namespace {

QtMessageHandler g_previousHandler = nullptr;

// No exit handlers and no static destructors: other threads still use what
// they would free. Nothing committed is lost: a store commit has written its
// frames to the WAL file before it returns, and an unfinished transaction is
// rolled back when the store opens next.
[[noreturn]] void quitAtOnce()
{
    // Threads that notice the loss after the first one wait for it to end the
    // process, so the line is written once.
    static std::atomic_flag quitting;
    if (quitting.test_and_set()) {
        for (;;)
            ::pause();
    }
    flushLogLines(); // exit handlers do not run, so the buffered lines go out here
    static constexpr char kLine[] = "Velmo: the connection to the X server was lost; quitting.\n";
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, kLine, sizeof kLine - 1);
    ::_exit(1);
}

// Xlib's default handler calls exit() on the thread that noticed, and once
// a handler returns Xlib calls the display's exit handler, exit() again: so
// this one does not return, and no display needs an exit handler of its own.
int onBrokenConnection(Display*)
{
    quitAtOnce();
}

// Qt's xcb plugin offers no hook: on the main thread it warns "The X11
// connection broke ..." and then calls exit(). The warning still goes out.
void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    g_previousHandler(type, context, message);
    if (type == QtWarningMsg && message.startsWith(QLatin1String("The X11 connection broke")))
        quitAtOnce();
}

std::atomic<xcb_connection_t*> g_guardedConnection{nullptr};
struct sigaction g_previousSegvAction {};

// Returning runs the faulting instruction again, under the handler restored
// here: a crash that is not the display's stays a crash, with its core.
void onSegvWhileGuarded(int signalNumber, siginfo_t*, void*)
{
    if (xcb_connection_t* connection = g_guardedConnection.load(); connection && xcb_connection_has_error(connection))
        quitAtOnce();
    ::sigaction(signalNumber, &g_previousSegvAction, nullptr);
}

} // namespace

void runWhereDisplayLossMayCrash(xcb_connection_t* connection, const std::function<void()>& work)
{
    if (!connection) {
        work();
        return;
    }
    g_guardedConnection.store(connection);
    struct sigaction guarded {};
    guarded.sa_sigaction = onSegvWhileGuarded;
    guarded.sa_flags = SA_SIGINFO;
    sigemptyset(&guarded.sa_mask);
    ::sigaction(SIGSEGV, &guarded, &g_previousSegvAction);
    work();
    ::sigaction(SIGSEGV, &g_previousSegvAction, nullptr);
    g_guardedConnection.store(nullptr);
}

void installX11DisplayLossHandler()
{
    XSetIOErrorHandler(onBrokenConnection);
    g_previousHandler = qInstallMessageHandler(onMessage);
}

} // namespace velmo
