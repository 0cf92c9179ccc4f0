// The workspace strip's list over a real workspace manager: rows follow adds,
// removes, renumbering and switches as row changes (never a reset), the close
// and add rules, the labels, adding a chosen folder and the unread pulse.
#include "shell/WorkspaceStripModel.h"
#include "WorkspaceStripFixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace velmo;
using namespace velmo::test;

namespace {

using Role = WorkspaceStripModel::Role;

QVariant roleAt(const WorkspaceStripModel& model, int row, int role)
{
    return model.data(model.index(row), role);
}

QList<int> numbers(const WorkspaceStripModel& model)
{
    QList<int> list;
    for (int row = 0; row < model.rowCount(); ++row)
        list.append(roleAt(model, row, Role::NumberRole).toInt());
    return list;
}

QStringList names(const WorkspaceStripModel& model)
{
    QStringList list;
    for (int row = 0; row < model.rowCount(); ++row)
        list.append(roleAt(model, row, Role::NameRole).toString());
    return list;
}

int activeRow(const WorkspaceStripModel& model)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        if (roleAt(model, row, Role::IsActiveRole).toBool())
            return row;
    }
    return -1;
}

// A model over the fixture's manager, watched by the item model tester.
struct Strip {
    explicit Strip(WorkspaceStripFixture& fixture)
    {
        model.setWorkspaceManager(fixture.managerObject());
        resets.clear();   // taking a manager is the one reset
    }
    WorkspaceStripModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};
    QSignalSpy resets{&model, &QAbstractItemModel::modelReset};
    QSignalSpy inserts{&model, &QAbstractItemModel::rowsInserted};
    QSignalSpy removes{&model, &QAbstractItemModel::rowsRemoved};
};

} // namespace

class TestWorkspaceStrip : public QObject {
    Q_OBJECT
private slots:
    void labels_data();
    void labels();
    void rowsFollowAddsAndRemoves();
    void closeAndAddNeedRoomAndCompany_data();
    void closeAndAddNeedRoomAndCompany();
    void switchingPersistsTheActiveWorkspace();
    void addFolder_data();
    void addFolder();
    void unreadPulse();
    void workspacesDestroyedBeforeTheListIsAnnounced();
    void managerGoneLeavesAnEmptyStrip();
};

void TestWorkspaceStrip::labels_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<QString>("addToolTip");
    QTest::newRow("first") << 1 << "shop" << "Ctrl+Alt+1" << "Ctrl+Alt+1 \u2014 shop" << "Add Workspace (1/9)";
    QTest::newRow("named") << 2 << "site-redesign" << "Ctrl+Alt+2" << "Ctrl+Alt+2 \u2014 site-redesign"
                           << "Add Workspace (2/9)";
    QTest::newRow("markup stays text") << 3 << "<b>x</b>" << "Ctrl+Alt+3" << "Ctrl+Alt+3 \u2014 <b>x</b>"
                                       << "Add Workspace (3/9)";
    QTest::newRow("last") << 9 << "nine" << "Ctrl+Alt+9" << "Ctrl+Alt+9 \u2014 nine" << "Add Workspace (9/9)";
}

void TestWorkspaceStrip::labels()
{
    QFETCH(int, number);
    QFETCH(QString, name);
    QTEST(WorkspaceStripModel::shortcutLabel(number), "shortcut");
    QTEST(WorkspaceStripModel::pillToolTip(number, name), "toolTip");
    QTEST(WorkspaceStripModel::addToolTip(number), "addToolTip");
}

void TestWorkspaceStrip::rowsFollowAddsAndRemoves()
{
    WorkspaceStripFixture fixture;
    fixture.reset(2);
    Strip strip(fixture);
    QCOMPARE(names(strip.model), QStringList({"project-1", "project-2"}));
    QCOMPARE(activeRow(strip.model), 0);

    // An added workspace lands at the end and becomes active.
    fixture.open("shop");
    fixture.open("blog");
    QCOMPARE(strip.inserts.size(), 2);
    QCOMPARE(strip.inserts.last().at(1).toInt(), 3);
    QCOMPARE(names(strip.model), QStringList({"project-1", "project-2", "shop", "blog"}));
    QCOMPARE(numbers(strip.model), QList<int>({1, 2, 3, 4}));
    QCOMPARE(activeRow(strip.model), 3);
    QCOMPARE(roleAt(strip.model, 3, Role::ToolTipRole).toString(), "Ctrl+Alt+4 \u2014 blog");
    QCOMPARE(roleAt(strip.model, 3, Role::WorkspaceIdRole).toString(),
             fixture.workspace(3)->id().toString(QUuid::WithoutBraces).toUpper());

    // Closing one removes its row and renumbers the rest in place.
    QSignalSpy changes(&strip.model, &QAbstractItemModel::dataChanged);
    strip.model.close(1);
    QCOMPARE(strip.removes.size(), 1);
    QCOMPARE(strip.removes.first().at(1).toInt(), 1);
    QCOMPARE(names(strip.model), QStringList({"project-1", "shop", "blog"}));
    QCOMPARE(numbers(strip.model), QList<int>({1, 2, 3}));
    QCOMPARE(roleAt(strip.model, 2, Role::ShortcutLabelRole).toString(), "Ctrl+Alt+3");
    QVERIFY(!changes.isEmpty());

    // Closing the active one makes the first active.
    strip.model.close(2);
    QCOMPARE(names(strip.model), QStringList({"project-1", "shop"}));
    QCOMPARE(activeRow(strip.model), 0);
    QCOMPARE(strip.resets.size(), 0);
}

void TestWorkspaceStrip::closeAndAddNeedRoomAndCompany_data()
{
    QTest::addColumn<int>("open");
    QTest::addColumn<bool>("canClose");
    QTest::addColumn<bool>("canAdd");
    QTest::addColumn<QString>("addToolTip");
    QTest::newRow("one") << 1 << false << true << "Add Workspace (1/9)";
    QTest::newRow("two") << 2 << true << true << "Add Workspace (2/9)";
    QTest::newRow("eight") << 8 << true << true << "Add Workspace (8/9)";
    QTest::newRow("nine") << 9 << true << false << "Add Workspace (9/9)";
}

void TestWorkspaceStrip::closeAndAddNeedRoomAndCompany()
{
    QFETCH(int, open);
    QFETCH(bool, canClose);
    WorkspaceStripFixture fixture;
    fixture.reset(open);
    Strip strip(fixture);
    QCOMPARE(strip.model.rowCount(), open);
    QTEST(strip.model.canAdd(), "canAdd");
    QTEST(strip.model.addToolTip(), "addToolTip");
    for (int row = 0; row < open; ++row)
        QCOMPARE(roleAt(strip.model, row, Role::CanCloseRole).toBool(), canClose);

    // Closing is refused for the last one; adding is refused at nine.
    strip.model.close(0);
    QCOMPARE(strip.model.rowCount(), canClose ? open - 1 : open);
    if (!canClose)
        return;
    fixture.open("again");
    QCOMPARE(strip.model.rowCount(), open);
    const bool added = strip.model.addFolder(fixture.newFolderUrl("one more"));
    QCOMPARE(added, open < 9);
    QCOMPARE(strip.model.rowCount(), added ? open + 1 : open);
}

void TestWorkspaceStrip::switchingPersistsTheActiveWorkspace()
{
    WorkspaceStripFixture fixture;
    fixture.reset(3);
    Strip strip(fixture);
    QSignalSpy changes(&strip.model, &QAbstractItemModel::dataChanged);

    strip.model.switchTo(2);
    QCOMPARE(activeRow(strip.model), 2);
    QCOMPARE(fixture.storedActiveId(), roleAt(strip.model, 2, Role::WorkspaceIdRole).toString());
    QVERIFY(!changes.isEmpty());

    // The active pill switches to itself: nothing moves.
    strip.model.switchTo(2);
    strip.model.switchTo(7);
    strip.model.switchTo(-1);
    QCOMPARE(activeRow(strip.model), 2);
}

void TestWorkspaceStrip::addFolder_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("added");
    QTest::newRow("local folder") << "folder:shop" << true;
    QTest::newRow("no url (cancelled)") << "" << false;
    QTest::newRow("remote url") << "https://example.com/shop" << false;
    QTest::newRow("missing folder") << "missing:gone" << false;
    QTest::newRow("a file") << "file:notes.txt" << false;
}

void TestWorkspaceStrip::addFolder()
{
    QFETCH(QString, url);
    QFETCH(bool, added);
    WorkspaceStripFixture fixture;
    fixture.reset(1);
    Strip strip(fixture);

    QUrl chosen(url);
    if (url.startsWith("folder:"))
        chosen = fixture.newFolderUrl(url.mid(7));
    if (url.startsWith("missing:"))
        chosen = QUrl::fromLocalFile(fixture.folderPath(url.mid(8)));
    if (url.startsWith("file:")) {
        QFile file(fixture.folderPath(url.mid(5)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        chosen = QUrl::fromLocalFile(file.fileName());
    }
    if (url.startsWith("missing:") || url.startsWith("file:"))
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("Failed to create bookmark: "));

    QCOMPARE(strip.model.addFolder(chosen), added);
    QCOMPARE(strip.model.rowCount(), added ? 2 : 1);
    if (added) {
        QCOMPARE(roleAt(strip.model, 1, Role::NameRole).toString(), "shop");
        QCOMPARE(activeRow(strip.model), 1);
    }
}

void TestWorkspaceStrip::unreadPulse()
{
    WorkspaceStripFixture fixture;
    fixture.reset(3);
    fixture.markUnread(2);   // already unread when the strip first shows it
    Strip strip(fixture);
    QVERIFY(roleAt(strip.model, 2, Role::ShowsUnreadRole).toBool());
    QVERIFY(!roleAt(strip.model, 2, Role::IsPulsingRole).toBool());

    // Background activity starts the pulse.
    fixture.markUnread(1);
    QVERIFY(roleAt(strip.model, 1, Role::HasUnreadRole).toBool());
    QVERIFY(roleAt(strip.model, 1, Role::ShowsUnreadRole).toBool());
    QVERIFY(roleAt(strip.model, 1, Role::IsPulsingRole).toBool());

    // The active workspace never shows it, even with its flag set.
    fixture.markUnread(0);
    QVERIFY(!roleAt(strip.model, 0, Role::ShowsUnreadRole).toBool());
    QVERIFY(!roleAt(strip.model, 0, Role::IsPulsingRole).toBool());

    // Switching to it clears the flag and ends the pulse.
    strip.model.switchTo(1);
    QVERIFY(!roleAt(strip.model, 1, Role::HasUnreadRole).toBool());
    QVERIFY(!roleAt(strip.model, 1, Role::ShowsUnreadRole).toBool());
    QVERIFY(!roleAt(strip.model, 1, Role::IsPulsingRole).toBool());

    // Leaving a workspace whose flag stayed set turns its stroke on and pulses.
    QVERIFY(roleAt(strip.model, 0, Role::ShowsUnreadRole).toBool());
    QVERIFY(roleAt(strip.model, 0, Role::IsPulsingRole).toBool());
    QCOMPARE(strip.resets.size(), 0);
}

void TestWorkspaceStrip::workspacesDestroyedBeforeTheListIsAnnounced()
{
    // Making a new initial workspace destroys the open ones at once, before the
    // manager announces its new list: the strip must not keep them.
    WorkspaceStripFixture fixture;
    fixture.reset(3);
    Strip strip(fixture);
    // A view reads a row while it goes; a destroyed workspace answers nothing.
    QStringList readWhileRemoved;
    connect(&strip.model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [&](const QModelIndex&, int first) {
        readWhileRemoved.append(roleAt(strip.model, first, Role::NameRole).toString());
    });
    fixture.manager().createInitialWorkspace(fixture.folderPath("fresh"), std::nullopt);
    QCOMPARE(readWhileRemoved, QStringList({QString(), QString(), QString()}));
    QCOMPARE(strip.model.rowCount(), 1);
    QCOMPARE(names(strip.model), QStringList({"fresh"}));
    QCOMPARE(activeRow(strip.model), 0);
    QVERIFY(!roleAt(strip.model, 0, Role::CanCloseRole).toBool());
    QCOMPARE(strip.model.addToolTip(), "Add Workspace (1/9)");
}

void TestWorkspaceStrip::managerGoneLeavesAnEmptyStrip()
{
    WorkspaceStripFixture fixture;
    fixture.reset(2);
    Strip strip(fixture);
    fixture.reset(0);
    QCOMPARE(strip.model.rowCount(), 0);
    QVERIFY(!strip.model.workspaceManager());
    QVERIFY(!strip.model.canAdd());
    strip.model.switchTo(0);
    strip.model.close(0);
    QVERIFY(!strip.model.addFolder(fixture.newFolderUrl("later")));
}

QTEST_GUILESS_MAIN(TestWorkspaceStrip)
#include "tst_workspace_strip.moc"
