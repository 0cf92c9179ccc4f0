// The setup gate starts the app at most once per window, whichever way setup
// ends, and asks for an update check on every appearance.
#include "shell/SetupGate.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>
#include <QTest>

using namespace velmo;

class TestSetupGate : public QObject {
    Q_OBJECT

private slots:
    void alreadySetUpStartsTheAppOnceHoweverOftenTheContentShows()
    {
        SetupGate gate;
        gate.setSetupComplete(true);
        QSignalSpy started(&gate, &SetupGate::alreadySetup);
        gate.readyContentShown();
        gate.readyContentShown();
        QCOMPARE(started.size(), 1);
    }

    // Finishing setup while the window is shown hands over once; the window
    // then finds setup complete and must not start the app again.
    void finishingSetupHandsOverOnceAndNotAgainWhenSetupTurnsComplete()
    {
        SetupGate gate;
        QSignalSpy handoffs(&gate, &SetupGate::setupHandoff);
        QSignalSpy started(&gate, &SetupGate::alreadySetup);
        gate.readyContentShown(); // setup not complete yet: nothing
        QCOMPARE(started.size(), 0);

        gate.setupFlowCompleted();
        gate.setSetupComplete(true);
        gate.readyContentShown();
        gate.setupFlowCompleted();
        QCOMPARE(handoffs.size(), 1);
        QCOMPARE(started.size(), 0);
    }

    void everyAppearanceAsksForAnUpdateCheck()
    {
        SetupGate gate;
        QSignalSpy checks(&gate, &SetupGate::updateCheckRequested);
        gate.appeared();
        gate.appeared();
        QCOMPARE(checks.size(), 2);
    }

    void aStartAlreadySetUpAsksForAnUpdateCheckOnce()
    {
        SetupGate gate;
        gate.setSetupComplete(true);
        QSignalSpy checks(&gate, &SetupGate::updateCheckRequested);
        gate.readyContentShown();
        gate.readyContentShown();
        QCOMPARE(checks.size(), 1);
    }
};

VELMO_TEST_MAIN(TestSetupGate)
#include "tst_setup_gate.moc"
