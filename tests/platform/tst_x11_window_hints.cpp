// The sticky hint on a real window manager (openbox on a private X display).
#include "platform/X11WindowHints.h"

#include <QGuiApplication>
#include <QTest>
#include <QWindow>

using namespace velmo;

class TestX11WindowHints : public QObject {
    Q_OBJECT

private slots:
    void aShownWindowBecomesSticky()
    {
        QWindow window;
        window.setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        window.resize(200, 150);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!X11WindowHints::isSticky(window.winId()));

        QVERIFY(X11WindowHints::makeSticky(window.winId()));
        QTRY_VERIFY(X11WindowHints::isSticky(window.winId()));
    }

    void noWindowIsRefused() { QVERIFY(!X11WindowHints::makeSticky(0)); }
};

QTEST_MAIN(TestX11WindowHints)
#include "tst_x11_window_hints.moc"
