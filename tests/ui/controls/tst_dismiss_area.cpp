// A backdrop's click closes its overlay, and the second click of a
// double-click does not, also when its first click was in the window behind
// (where the double-click opened the overlay). The presses go through the
// platform's input as a mouse sends them, with their times, so the
// application decides what a double-click is.
#include "ui/controls/DismissArea.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <qpa/qwindowsysteminterface.h>

using namespace velmo;

namespace {

struct Press {
    bool behind; // in the window behind the overlay, not on the backdrop
    Qt::MouseButton button;
    QPointF at;
    QPointF releasedAt;
    ulong time;
};

} // namespace

Q_DECLARE_METATYPE(QList<Press>)

class TestDismissArea : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        for (QQuickWindow* window : {&m_behind, &m_overlay}) {
            window->setGeometry(100, 100, 400, 300);
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
        }
        m_area = new DismissArea(m_overlay.contentItem());
        m_area->setSize(QSizeF(400, 300));
    }

    void clicks_data()
    {
        QTest::addColumn<QList<Press>>("presses");
        QTest::addColumn<int>("dismissals");
        const int gap = QGuiApplication::styleHints()->mouseDoubleClickInterval();
        const QPointF at(200, 150);
        const QPointF off(500, 150);
        QTest::newRow("a click") << QList<Press>{{false, Qt::LeftButton, at, at, 0}} << 1;
        QTest::newRow("a right click") << QList<Press>{{false, Qt::RightButton, at, at, 0}} << 0;
        QTest::newRow("pressed on it, released beside it") << QList<Press>{{false, Qt::LeftButton, at, off, 0}} << 0;
        QTest::newRow("a double-click on it: its first click")
            << QList<Press>{{false, Qt::LeftButton, at, at, 0}, {false, Qt::LeftButton, at, at, 100}} << 1;
        QTest::newRow("the second click of a double-click begun behind it")
            << QList<Press>{{true, Qt::LeftButton, at, at, 0}, {false, Qt::LeftButton, at, at, 100}} << 0;
        QTest::newRow("a click after a click behind it, slower than a double-click")
            << QList<Press>{{true, Qt::LeftButton, at, at, 0}, {false, Qt::LeftButton, at, at, ulong(gap) + 100}} << 1;
    }

    void clicks()
    {
        QFETCH(QList<Press>, presses);
        QFETCH(int, dismissals);
        QSignalSpy dismissed(m_area, &DismissArea::dismissed);
        // Each row's clicks start long after the last row's.
        m_time += 100000;
        for (const Press& press : presses) {
            QWindow* window = press.behind ? static_cast<QWindow*>(&m_behind) : &m_overlay;
            send(window, press.at, press.button, press.button, QEvent::MouseButtonPress, m_time + press.time);
            send(window, press.releasedAt, Qt::NoButton, press.button, QEvent::MouseButtonRelease, m_time + press.time + 10);
        }
        QCOMPARE(dismissed.count(), dismissals);
    }

private:
    static void send(QWindow* window, QPointF at, Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type, ulong time)
    {
        QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
            window, time, at, window->mapToGlobal(at), state, button, type);
    }

    QQuickWindow m_behind;
    QQuickWindow m_overlay;
    DismissArea* m_area = nullptr;
    ulong m_time = 0;
};

QTEST_MAIN(TestDismissArea)
#include "tst_dismiss_area.moc"
