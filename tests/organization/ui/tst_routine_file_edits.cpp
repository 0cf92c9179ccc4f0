// Routine file edits from the overview: each row is a fixture file, an action
// and the expected file, which the real routine parser then reads back.
#include "organization/TemplateParserService.h"
#include "organization/ui/OrganizationOverviewViewModel.h"
#include "organization/ui/RoutineEdits.h"
#include "organization/ui/RoutineScheduleMenu.h"
#include "organization/ui/FakeOverviewEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmo;
using namespace velmo::test;

namespace {

QByteArray routineFile(const QByteArray& cadence, const QByteArray& trigger, const QByteArray& extra = {})
{
    return "# Routine: Morning Brief\r\n\n## Metadata\n- **Cadence:** " + cadence + "\n- **Agent:** Rep\n- **Trigger:** "
           + trigger + "\n" + extra + "\n## Workflow\n1. **Read** the inbox\n";
}

} // namespace

class TestRoutineFileEdits : public QObject {
    Q_OBJECT

private slots:
    void edits_data()
    {
        QTest::addColumn<QByteArray>("cadence");
        QTest::addColumn<QByteArray>("trigger");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("expectedCadence");
        QTest::addColumn<QString>("expectedTrigger");

        // An unreadable trigger opens the sheet at noon; its pickers hold 0-23 and 0-59.
        QTest::newRow("trigger 25:99") << QByteArray("Daily") << QByteArray("25:99") << "sheet"
                                       << QVariant(QStringList{"25", "99"})
                                       << routineFile("Daily", "23:59") << int(RoutineCadence::daily) << "23:59";
        QTest::newRow("trigger 25:99 applied as opened") << QByteArray("Daily") << QByteArray("25:99") << "sheet"
                                                         << QVariant() << routineFile("Daily", "12:00")
                                                         << int(RoutineCadence::daily) << "12:00";
        // The sheet reads the time as the scheduler does, AM/PM after any blanks included.
        QTest::newRow("trigger 9:30 PM applied as opened") << QByteArray("Daily") << QByteArray("9:30 PM") << "sheet"
                                                           << QVariant() << routineFile("Daily", "21:30")
                                                           << int(RoutineCadence::daily) << "21:30";
        QTest::newRow("trigger 7:05 AM after a narrow no-break space applied as opened")
            << QByteArray("Weekly") << QByteArray("7:05\u202fAM") << "sheet" << QVariant()
            << routineFile("Weekly", "07:05") << int(RoutineCadence::weekly) << "07:05";
        QTest::newRow("dollar-one and backslash stay literal")
            << QByteArray("Daily") << QByteArray("08:00") << "agent" << QVariant(QStringLiteral("$1 \\1 R\\ep"))
            << routineFile("Daily", "08:00").replace("**Agent:** Rep", "**Agent:** $1 \\1 R\\ep")
            << int(RoutineCadence::daily) << "08:00";
        QTest::newRow("a value with a line break is refused")
            << QByteArray("Daily") << QByteArray("08:00") << "agent" << QVariant(QStringLiteral("Rep\n- **Cadence:** Weekly"))
            << routineFile("Daily", "08:00") << int(RoutineCadence::daily) << "08:00";
        QTest::newRow("continuous to daily") << QByteArray("Continuous") << QByteArray("15m @ 08:00") << "cadence"
                                             << QVariant(int(RoutineCadence::daily)) << routineFile("Daily", "09:00")
                                             << int(RoutineCadence::daily) << "09:00";
        QTest::newRow("daily 08:00 to continuous") << QByteArray("Daily") << QByteArray("08:00") << "cadence"
                                                   << QVariant(int(RoutineCadence::continuous))
                                                   << routineFile("Continuous", "30m") << int(RoutineCadence::continuous) << "30m";
        QTest::newRow("weekly to daily keeps the time") << QByteArray("Weekly") << QByteArray("07:30") << "cadence"
                                                        << QVariant(int(RoutineCadence::daily)) << routineFile("Daily", "07:30")
                                                        << int(RoutineCadence::daily) << "07:30";
        QTest::newRow("daily 08:00 to monthly keeps the time")
            << QByteArray("Daily") << QByteArray("08:00") << "cadence" << QVariant(int(RoutineCadence::monthly))
            << routineFile("Monthly", "08:00") << int(RoutineCadence::monthly) << "08:00";
        QTest::newRow("on demand with a time to daily keeps it")
            << QByteArray("On Demand") << QByteArray("10:15 UTC") << "cadence" << QVariant(int(RoutineCadence::daily))
            << routineFile("Daily", "10:15 UTC") << int(RoutineCadence::daily) << "10:15 UTC";
        QTest::newRow("on demand without a time to weekly gets the default")
            << QByteArray("On Demand") << QByteArray("when asked") << "cadence" << QVariant(int(RoutineCadence::weekly))
            << routineFile("Weekly", "09:00") << int(RoutineCadence::weekly) << "09:00";
        QTest::newRow("an interval stays for continuous")
            << QByteArray("On Demand") << QByteArray("2h @ 10:00") << "cadence" << QVariant(int(RoutineCadence::continuous))
            << routineFile("Continuous", "2h @ 10:00") << int(RoutineCadence::continuous) << "2h @ 10:00";
        QTest::newRow("On Demand") << QByteArray("Daily") << QByteArray("08:00") << "cadence"
                                   << QVariant(int(RoutineCadence::onDemand)) << routineFile("On Demand", "08:00")
                                   << int(RoutineCadence::onDemand) << "08:00";
        QTest::newRow("sheet 07:30") << QByteArray("Daily") << QByteArray("whenever") << "sheet"
                                     << QVariant(QStringList{"7", "30"}) << routineFile("Daily", "07:30")
                                     << int(RoutineCadence::daily) << "07:30";
        QTest::newRow("interval keeps the window") << QByteArray("Continuous") << QByteArray("every 30m @ 09:00")
                                                   << "interval" << QVariant(QStringLiteral("1h"))
                                                   << routineFile("Continuous", "1h @ 09:00")
                                                   << int(RoutineCadence::continuous) << "1h @ 09:00";
    }

    void edits()
    {
        QFETCH(QByteArray, cadence);
        QFETCH(QByteArray, trigger);
        QFETCH(QString, action);
        QFETCH(QVariant, argument);
        QFETCH(QByteArray, expected);
        QFETCH(int, expectedCadence);
        QFETCH(QString, expectedTrigger);

        QTemporaryDir dir;
        const QString path = dir.filePath("sales/knowledge/routines/morning-brief.md");
        QDir().mkpath(QFileInfo(path).absolutePath());
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(routineFile(cadence, trigger));
        }
        const auto parsed = TemplateParserService::parseRoutine(path, "sales");
        QVERIFY(parsed);
        Department sales{.id = "sales", .name = "Sales", .folderURL = dir.filePath("sales")};
        sales.routines = {*parsed};
        Template org;
        org.sourcePath = dir.path();
        org.departments = {sales};

        FakeOverviewEnvironment env;
        env.setOrganization(org);
        OrganizationOverviewViewModel model;
        model.setFileOpener([](const QString&) {});
        model.setEnvironment(&env);

        if (action == "sheet") {
            model.beginCustomTrigger(parsed->id);
            QVERIFY(model.sheetOpen());
            const QStringList hm = argument.toStringList();
            if (hm.isEmpty()) {
                // Applied as opened: the sheet opened at the time the file gets.
                QCOMPARE(QString::asprintf("%02d:%02d", model.customTriggerHour(), model.customTriggerMinute()),
                         expectedTrigger);
            } else {
                model.setCustomTriggerHour(hm.at(0).toInt());
                model.setCustomTriggerMinute(hm.at(1).toInt());
            }
            model.applyCustomTrigger();
        } else {
            model.performRoutineAction(parsed->id, action, argument);
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), expected);
        const auto reread = TemplateParserService::parseRoutine(path, "sales");
        QVERIFY(reread);
        QCOMPARE(int(reread->cadence), expectedCadence);
        QCOMPARE(reread->trigger.value_or(QString()), expectedTrigger);
    }

    void sheetOpensAtNoonForAnUnparsableTrigger()
    {
        QCOMPARE(sheetTimeFromTrigger(QStringLiteral("25:99")), std::nullopt);
        QCOMPARE(sheetTimeFromTrigger(QStringLiteral("14:05 UTC")), (std::optional<std::pair<int, int>>{{14, 5}}));
        QCOMPARE(sheetTimeFromTrigger(QStringLiteral("30m")), std::nullopt);
    }

    void menuTitlesAndMarks()
    {
        Routine r{.id = "s/r", .name = "R", .departmentId = "s", .agentName = "Rep",
                  .cadence = RoutineCadence::continuous, .trigger = QStringLiteral("every 30m @ 09:00")};
        const QVariantList menu = buildRoutineScheduleMenu(r, {.maxRuns = 5, .runCount = 3});
        QStringList titles;
        for (const QVariant& item : menu)
            titles << item.toMap().value("title").toString();
        QVERIFY(titles.contains("Interval (30m)"));
        QVERIFY(titles.contains("Start Time (09:00)"));
        QVERIFY(!titles.contains("Agent"));
        const QVariantList caps = menu.at(titles.indexOf("Max Runs")).toMap().value("items").toList();
        QCOMPARE(caps.first().toMap().value("title").toString(), QStringLiteral("3/5 runs used"));
        QCOMPARE(caps.last().toMap().value("title").toString(), QStringLiteral("Reset Counter"));
    }
};

QTEST_MAIN(TestRoutineFileEdits)
#include "tst_routine_file_edits.moc"
