#include "platform/X11DisplayLoss.h"

#include "core/BufferedLogWriter.h"

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <unistd.h>

#include <X11/Xlib.h>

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

} // namespace

void installX11DisplayLossHandler()
{
    XSetIOErrorHandler(onBrokenConnection);
    g_previousHandler = qInstallMessageHandler(onMessage);
}

} // namespace velmo
