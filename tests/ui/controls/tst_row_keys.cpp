// The keys of a region's rows: what each key means, where a step lands in a
// list and in a grid, and which fold keys change a tree's row.
#include "ui/controls/RowKeys.h"

#include <QTest>

using namespace velmo;

class TestRowKeys : public QObject {
    Q_OBJECT

private slots:
    void action_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("action");
        const int shift = Qt::ShiftModifier;
        QTest::newRow("up") << int(Qt::Key_Up) << 0 << int(RowKeys::Up);
        QTest::newRow("down on the keypad") << int(Qt::Key_Down) << int(Qt::KeypadModifier) << int(RowKeys::Down);
        QTest::newRow("left") << int(Qt::Key_Left) << 0 << int(RowKeys::Left);
        QTest::newRow("right") << int(Qt::Key_Right) << 0 << int(RowKeys::Right);
        QTest::newRow("home") << int(Qt::Key_Home) << 0 << int(RowKeys::First);
        QTest::newRow("end") << int(Qt::Key_End) << 0 << int(RowKeys::Last);
        QTest::newRow("return") << int(Qt::Key_Return) << 0 << int(RowKeys::Activate);
        QTest::newRow("enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << int(RowKeys::Activate);
        QTest::newRow("space") << int(Qt::Key_Space) << 0 << int(RowKeys::Activate);
        QTest::newRow("menu key") << int(Qt::Key_Menu) << 0 << int(RowKeys::OpenMenu);
        QTest::newRow("shift+f10") << int(Qt::Key_F10) << shift << int(RowKeys::OpenMenu);
        QTest::newRow("f10 alone") << int(Qt::Key_F10) << 0 << int(RowKeys::None);
        QTest::newRow("shift+down selects text, moves no row") << int(Qt::Key_Down) << shift << int(RowKeys::None);
        QTest::newRow("ctrl+down is a shortcut's") << int(Qt::Key_Down) << int(Qt::ControlModifier) << int(RowKeys::None);
        QTest::newRow("alt+return is a shortcut's") << int(Qt::Key_Return) << int(Qt::AltModifier) << int(RowKeys::None);
        QTest::newRow("a letter") << int(Qt::Key_A) << 0 << int(RowKeys::None);
    }

    void action()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, action);
        QCOMPARE(RowKeys::action(key, modifiers), action);
    }

    void step_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("to");
        QTest::newRow("list down") << int(RowKeys::Down) << 2 << 5 << 1 << 3;
        QTest::newRow("list up") << int(RowKeys::Up) << 2 << 5 << 1 << 1;
        QTest::newRow("list stays at its top") << int(RowKeys::Up) << 0 << 5 << 1 << 0;
        QTest::newRow("list stays at its end") << int(RowKeys::Down) << 4 << 5 << 1 << 4;
        QTest::newRow("list left moves nowhere") << int(RowKeys::Left) << 2 << 5 << 1 << 2;
        QTest::newRow("home") << int(RowKeys::First) << 3 << 5 << 1 << 0;
        QTest::newRow("end") << int(RowKeys::Last) << 1 << 5 << 1 << 4;
        QTest::newRow("no current row starts at the first") << int(RowKeys::Down) << -1 << 5 << 1 << 0;
        QTest::newRow("no current row, end") << int(RowKeys::Last) << -1 << 5 << 1 << 4;
        QTest::newRow("a current row gone starts afresh") << int(RowKeys::Up) << 7 << 5 << 1 << 0;
        QTest::newRow("no rows") << int(RowKeys::Down) << 0 << 0 << 1 << -1;
        QTest::newRow("grid right") << int(RowKeys::Right) << 0 << 5 << 2 << 1;
        QTest::newRow("grid left") << int(RowKeys::Left) << 3 << 5 << 2 << 2;
        QTest::newRow("grid down a row") << int(RowKeys::Down) << 1 << 5 << 2 << 3;
        QTest::newRow("grid up a row") << int(RowKeys::Up) << 3 << 5 << 2 << 1;
        QTest::newRow("grid down past a short last row") << int(RowKeys::Down) << 3 << 5 << 2 << 3;
        QTest::newRow("grid stays at its first") << int(RowKeys::Left) << 0 << 5 << 2 << 0;
        QTest::newRow("activate moves nowhere") << int(RowKeys::Activate) << 2 << 5 << 1 << 2;
    }

    void step()
    {
        QFETCH(int, action);
        QFETCH(int, current);
        QFETCH(int, count);
        QFETCH(int, columns);
        QFETCH(int, to);
        QCOMPARE(RowKeys::step(action, current, count, columns), to);
    }

    void togglesFold_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("isFolder");
        QTest::addColumn<bool>("isExpanded");
        QTest::addColumn<bool>("toggles");
        QTest::newRow("left closes an open folder") << int(RowKeys::Left) << true << true << true;
        QTest::newRow("left leaves a closed one") << int(RowKeys::Left) << true << false << false;
        QTest::newRow("right opens a closed folder") << int(RowKeys::Right) << true << false << true;
        QTest::newRow("right leaves an open one") << int(RowKeys::Right) << true << true << false;
        QTest::newRow("a file has no fold") << int(RowKeys::Right) << false << false << false;
        QTest::newRow("down folds nothing") << int(RowKeys::Down) << true << true << false;
    }

    void togglesFold()
    {
        QFETCH(int, action);
        QFETCH(bool, isFolder);
        QFETCH(bool, isExpanded);
        QFETCH(bool, toggles);
        QCOMPARE(RowKeys::togglesFold(action, isFolder, isExpanded), toggles);
    }
};

QTEST_GUILESS_MAIN(TestRowKeys)
#include "tst_row_keys.moc"
