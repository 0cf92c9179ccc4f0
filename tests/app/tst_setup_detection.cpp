// The set-up's wait for a tool the user installs from its website: each
// check looks with a login environment captured anew, so a tool put into a
// folder that a new login shell adds to PATH (Debian's ~/.profile adds
// ~/.local/bin once it exists) is found while the window waits.
#include "agents/providers/ClaudeService.h"
#include "app/OnboardingServices.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QtTest>
#include <qcoro/qcorotask.h>

using namespace velmo;

class TestSetupDetection : public QObject {
    Q_OBJECT
private slots:
    void aToolInstalledWhileTheSetUpWaitsIsFound()
    {
        const QString home = QDir::homePath();
        // The login shell reads the home's profile; the app's own PATH knows no tool.
        test::writeFile(home + "/.profile", "if [ -d \"$HOME/.local/bin\" ] ; then PATH=\"$HOME/.local/bin:$PATH\"; fi\n");
        qputenv("PATH", "/usr/bin:/bin");
        auto service = std::make_shared<ClaudeService>();
        const std::shared_ptr<SetupAgentTool> tool = setupAgentTool(service);
        QVERIFY(!QCoro::waitFor(tool->checkInstallation()));

        const QString installed = home + "/.local/bin/claude";
        test::writeFile(installed, "#!/bin/sh\necho 2.0.0\n", true);
        QVERIFY2(QCoro::waitFor(tool->checkInstallationAfresh()), "the new login environment did not find the tool");
        QCOMPARE(service->binaryPath(), std::optional<QString>(installed));
        // The service's children start from the new environment too.
        QVERIFY(service->processEnvironment().value("PATH").split(':').contains(home + "/.local/bin"));
    }

    // A later check whose login shell fails (a profile that times out or
    // exits) still finds the tool the last good one found.
    void aLaterCheckWhoseLoginShellFailsStillFindsTheTool()
    {
        const QString home = QDir::homePath();
        const QString installed = home + "/.local/bin/claude";
        test::writeFile(installed, "#!/bin/sh\necho 2.0.0\n", true);
        test::writeFile(home + "/.profile", "PATH=\"$HOME/.local/bin:$PATH\"\n");
        qputenv("PATH", "/usr/bin:/bin");
        auto service = std::make_shared<ClaudeService>();
        const std::shared_ptr<SetupAgentTool> tool = setupAgentTool(service);
        QVERIFY(QCoro::waitFor(tool->checkInstallationAfresh()));

        test::writeFile(home + "/.profile", "exit 1\n");
        QVERIFY2(QCoro::waitFor(tool->checkInstallationAfresh()), "a failed login shell lost the tool");
        QCOMPARE(service->binaryPath(), std::optional<QString>(installed));
        QVERIFY(service->processEnvironment().value("PATH").split(':').contains(home + "/.local/bin"));
    }
};

VELMO_TEST_MAIN(TestSetupDetection)
#include "tst_setup_detection.moc"
