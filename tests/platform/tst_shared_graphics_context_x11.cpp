// The context Qt WebEngine and every window share: named before the
// application object (so neither Qt nor WebEngine makes one of their own in its
// constructor), made on a thread, and waited for by the first window exposed.
#include "platform/SharedGraphicsContext.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>
#include <QtWebEngineQuick/qquickwebengineprofile.h>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <QWindow>

#include <atomic>

using namespace velmo;

namespace {
QOpenGLContext* g_reserved = nullptr;
} // namespace

class TestSharedGraphicsContext : public QObject {
    Q_OBJECT
private slots:
    // First, while the context is still being made: the first exposure of
    // any window waits for it.
    void theFirstExposureWaitsForTheContext()
    {
        QWindow window;
        QExposeEvent exposure{QRegion()};
        QCoreApplication::sendEvent(&window, &exposure);
        QVERIFY(g_reserved->isValid());
    }

    void aWindowSharesWithTheContext()
    {
        // Counted as the render thread swaps: a signal spy's list is not
        // for two threads. Made first, so it outlives the window.
        std::atomic<int> swapped{0};
        QQuickWindow window;
        window.resize(120, 80);
        window.setColor(Qt::darkCyan);
        connect(&window, &QQuickWindow::frameSwapped, &window, [&swapped] { ++swapped; }, Qt::DirectConnection);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(swapped > 0, 10000);

        auto* own = static_cast<QOpenGLContext*>(window.rendererInterface()->getResource(
            &window, QSGRendererInterface::OpenGLContextResource));
        QVERIFY(own);
        QVERIFY(g_reserved->isValid());
        QVERIFY(QOpenGLContext::areSharing(own, g_reserved));
    }

    void neitherQtNorWebEngineMadeAnotherOne()
    {
        QCOMPARE(QOpenGLContext::globalShareContext(), g_reserved);
        QVERIFY(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
        // Made on its thread, then handed to the GUI thread with its group.
        QCOMPARE(g_reserved->thread(), QCoreApplication::instance()->thread());
        QCOMPARE(g_reserved->shareGroup()->thread(), QCoreApplication::instance()->thread());
    }

    void aWebProfileIsMadeOnceTheContextIs()
    {
        QObject owner;
        auto* profile = SharedGraphicsContext::newWebProfile<QQuickWebEngineProfile>(&owner);
        QVERIFY(profile);
        QCOMPARE(profile->parent(), &owner);
        QVERIFY(g_reserved->isValid());
    }
};

int main(int argc, char** argv)
{
    SharedGraphicsContext::reserve();
    g_reserved = QOpenGLContext::globalShareContext();
    // As the app does: WebEngine would otherwise make its own context in the
    // application object's constructor.
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    SharedGraphicsContext::startMaking();
    TestSharedGraphicsContext test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_shared_graphics_context_x11.moc"
