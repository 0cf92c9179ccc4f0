// The status row's pulse and visibility rules, without a window.
#include "ui/controls/ProcessingStatus.h"

#include <QSignalSpy>
#include <QTest>

using namespace velmo;

namespace {

struct Step {
    bool idle;
    QString key;
};

void show(ProcessingStatus& status, const Step& step)
{
    status.classBegin();
    status.setIdle(step.idle);
    status.setStepKey(step.key);
    status.componentComplete();
}

// Bindings update the two halves of a step one after the other, in either order.
void moveTo(ProcessingStatus& status, const Step& step, bool keyFirst)
{
    if (keyFirst)
        status.setStepKey(step.key);
    status.setIdle(step.idle);
    if (!keyFirst)
        status.setStepKey(step.key);
    QCoreApplication::processEvents();
}

} // namespace

Q_DECLARE_METATYPE(Step)

class TestProcessingStatus : public QObject {
    Q_OBJECT

private slots:
    void pulseStartsWhenShownWithWork_data()
    {
        QTest::addColumn<bool>("idle");
        QTest::newRow("working") << false;
        QTest::newRow("idle") << true;
    }
    void pulseStartsWhenShownWithWork()
    {
        QFETCH(bool, idle);
        ProcessingStatus status;
        status.setIdle(idle);
        status.setStepKey(QStringLiteral("first"));
        QVERIFY(!status.isAnimating()); // nothing pulses before the view is shown
        QCOMPARE(status.pulseRestarts(), 0);
        status.componentComplete();
        QCOMPARE(status.isAnimating(), !idle);
        QCOMPARE(status.pulseRestarts(), idle ? 0 : 1);
    }

    void stepChangeRestartsOrStopsThePulse_data()
    {
        QTest::addColumn<Step>("from");
        QTest::addColumn<Step>("to");
        QTest::addColumn<QList<bool>>("animatingChanges");
        QTest::addColumn<int>("restarts");
        QTest::addColumn<bool>("keyFirst");
        const struct {
            const char* name;
            Step from;
            Step to;
            QList<bool> animatingChanges;
            int restarts;
        } rows[] = {
            {"thinking to responding", {false, "thinking"}, {false, "responding"}, {false, true}, 1},
            {"between two tools", {false, "executing:Read"}, {false, "executing:Bash"}, {false, true}, 1},
            {"responding to idle", {false, "responding"}, {true, "idle"}, {false}, 0},
            {"idle to thinking", {true, "idle"}, {false, "thinking"}, {true}, 1},
            {"same step again", {false, "thinking"}, {false, "thinking"}, {}, 0},
            {"idle stays idle", {true, "idle"}, {true, "idle"}, {}, 0},
        };
        for (const bool keyFirst : {true, false}) {
            for (const auto& row : rows) {
                QTest::addRow("%s, %s", row.name, keyFirst ? "key first" : "idle first")
                    << row.from << row.to << row.animatingChanges << row.restarts << keyFirst;
            }
        }
    }
    void stepChangeRestartsOrStopsThePulse()
    {
        QFETCH(Step, from);
        QFETCH(Step, to);
        QFETCH(QList<bool>, animatingChanges);
        QFETCH(int, restarts);
        QFETCH(bool, keyFirst);
        ProcessingStatus status;
        show(status, from);
        QList<bool> seen;
        connect(&status, &ProcessingStatus::isAnimatingChanged, this, [&] { seen << status.isAnimating(); });
        const int restartsBefore = status.pulseRestarts();
        moveTo(status, to, keyFirst);
        // A restart goes through rest: first false, then true again.
        QCOMPARE(seen, animatingChanges);
        QCOMPARE(status.isAnimating(), !to.idle);
        QCOMPARE(status.pulseRestarts() - restartsBefore, restarts);
    }

    void partsShowByStep_data()
    {
        QTest::addColumn<bool>("idle");
        QTest::addColumn<QString>("description");
        QTest::addColumn<bool>("indicators");
        QTest::addColumn<bool>("descriptionLine");
        QTest::newRow("idle") << true << "" << false << false;
        QTest::newRow("idle keeps a stale description hidden") << true << "ls -la" << false << false;
        QTest::newRow("tool without description") << false << "" << true << false;
        QTest::newRow("tool with description") << false << "ls -la" << true << true;
    }
    void partsShowByStep()
    {
        QFETCH(bool, idle);
        QFETCH(QString, description);
        QFETCH(bool, indicators);
        QFETCH(bool, descriptionLine);
        ProcessingStatus status;
        QSignalSpy descriptionShown(&status, &ProcessingStatus::showsDescriptionChanged);
        status.setIdle(idle);
        status.setDescription(description);
        QCOMPARE(status.showsIndicators(), indicators);
        QCOMPARE(status.showsDescription(), descriptionLine);
        QCOMPARE(descriptionShown.count(), descriptionLine ? 1 : 0);
    }
};

QTEST_MAIN(TestProcessingStatus)

#include "tst_processing_status.moc"
