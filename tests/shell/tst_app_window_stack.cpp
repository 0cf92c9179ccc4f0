// What a hide of the app takes and its show gives back: every window the
// window manager manages, whoever owns it; the stacking itself is the X11
// journeys' (tst_journeys_panels).
#include "shell/AppWindowStack.h"

#include <QGuiApplication>
#include <QTest>
#include <QWindow>

#include <memory>

using namespace velmo;

namespace {

std::unique_ptr<QWindow> shownWindow(Qt::WindowFlags flags)
{
    auto window = std::make_unique<QWindow>();
    window->setFlags(flags);
    window->resize(100, 80);
    window->show();
    return window;
}

} // namespace

class TestAppWindowStack : public QObject {
    Q_OBJECT
private slots:
    void aHideTakesEveryManagedWindow_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("taken");
        QTest::newRow("a window (Settings)") << int(Qt::Window) << true;
        QTest::newRow("a frameless window on top (the file viewer)")
            << int(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) << true;
        QTest::newRow("a tool window (a panel)") << int(Qt::Tool | Qt::FramelessWindowHint) << true;
        QTest::newRow("a dialog (a folder chooser)") << int(Qt::Dialog) << true;
        QTest::newRow("a popup (the tray menu)") << int(Qt::Popup) << false;
        QTest::newRow("a tooltip") << int(Qt::ToolTip) << false;
        QTest::newRow("bypassing the window manager (the browser's tabs)")
            << int(Qt::Tool | Qt::BypassWindowManagerHint) << false;
    }
    void aHideTakesEveryManagedWindow()
    {
        QFETCH(int, flags);
        QFETCH(bool, taken);
        const auto window = shownWindow(Qt::WindowFlags(flags));
        AppWindowStack stack;
        bool ownersSawIt = false;
        stack.hide([&] { ownersSawIt = window->isVisible(); });
        QVERIFY(ownersSawIt); // the owners hide theirs after the take
        QCOMPARE(stack.taken().contains(window.get()), taken);
        QCOMPARE(window->isVisible(), !taken);
        window->hide(); // an untaken one may go meanwhile: the show leaves it alone
        stack.show({});
        QCOMPARE(window->isVisible(), taken);
        QVERIFY(stack.taken().isEmpty());
    }

    // A window its owner hid and did not show again comes back all the same;
    // one closed meanwhile is left out; a second hide keeps what the first took.
    void aShowGivesBackWhatTheHidesTook()
    {
        auto owned = shownWindow(Qt::Tool);
        auto closed = shownWindow(Qt::Window);
        AppWindowStack stack;
        stack.hide([&] { owned->hide(); });
        const auto later = shownWindow(Qt::Window); // shown while the app was hidden
        stack.hide({});
        QCOMPARE(stack.taken(), (QList<QWindow*>{owned.get(), closed.get(), later.get()}));
        closed.reset();
        QCOMPARE(stack.taken(), (QList<QWindow*>{owned.get(), later.get()}));
        stack.show({});
        QVERIFY(owned->isVisible());
        QVERIFY(later->isVisible());
    }
};

QTEST_MAIN(TestAppWindowStack)
#include "tst_app_window_stack.moc"
