#include "platform/SharedGraphicsContext.h"

#include "platform/X11DisplayLoss.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QThread>
#include <QtGui/qguiapplication_platform.h>

#include <thread>

QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace velmo::SharedGraphicsContext {

namespace {

QOpenGLContext* g_context = nullptr;
// A jthread joins as it is destroyed: an exit() that skips the application
// object's end must not abort the process over a joinable thread.
std::jthread g_maker;

// Waits for the context at the first exposure of any window: a window's own
// context is made after its exposure, sharing with this one.
class FirstExposureGate : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Expose) {
            waitUntilMade();
            qApp->removeEventFilter(this);
            deleteLater();
        }
        return QObject::eventFilter(watched, event);
    }
};

// Whether Qt will draw through its X11 platform: named, or chosen by default
// outside a Wayland session.
bool onX11()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty())
        return platform.startsWith("xcb");
    return qgetenv("XDG_SESSION_TYPE") != "wayland" && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Qt's X connection, which the context is made on; null off X11.
xcb_connection_t* x11Connection()
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Runs while the application object is destroyed, before its platform goes.
void release()
{
    waitUntilMade();
    qt_gl_set_global_share_context(nullptr);
    delete std::exchange(g_context, nullptr);
}

} // namespace

void reserve()
{
    if (g_context)
        return;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    g_context = new QOpenGLContext;
    qt_gl_set_global_share_context(g_context);
    // On X11, Qt's check of the driver before it renders on a thread of its
    // own would make a context on the GUI thread at the first window, waiting
    // for the driver to load. It refuses only Mesa before version 10 and
    // VirtualBox's old "Chromium" driver. Elsewhere it is left as it is.
    if (onX11() && !qEnvironmentVariableIsSet("QT_OPENGL_NO_SANITY_CHECK"))
        qputenv("QT_OPENGL_NO_SANITY_CHECK", "1");
}

void startMaking()
{
    if (!g_context || g_maker.joinable() || g_context->isValid())
        return;
    g_context->setFormat(QSurfaceFormat::defaultFormat());
    g_context->setScreen(QGuiApplication::primaryScreen());
    QThread* guiThread = QCoreApplication::instance()->thread();
    // The driver reads the server's first replies here, beside the app's
    // launch: a server lost meanwhile must end the app as it does elsewhere.
    g_maker = std::jthread([context = g_context, guiThread, connection = x11Connection()] {
        runWhereDisplayLossMayCrash(connection, [&] {
            if (context->create())
                context->shareGroup()->moveToThread(guiThread);
        });
    });
    qAddPostRoutine(release);
    qApp->installEventFilter(new FirstExposureGate(qApp));
}

void waitUntilMade()
{
    if (g_maker.joinable())
        g_maker.join();
}

} // namespace velmo::SharedGraphicsContext
