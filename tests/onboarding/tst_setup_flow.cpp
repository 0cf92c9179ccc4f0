// The onboarding flows over fake services and a fake clock: found at once,
// not found then manual install, download success, cancel, failure and
// retry, sign-in outcomes, MCP failure, and a replaced controller.
#include "onboarding/SetupViewModel.h"
#include "SetupFakes.h"

#include <QtTest>

using namespace velmo;
using namespace velmo::test;
using K = SetupState::Kind;

namespace {

struct Fixture {
    FakeHost host;
    std::shared_ptr<FakeDownloader> downloader = std::make_shared<FakeDownloader>();
    std::shared_ptr<FakeSignIn> signIn = std::make_shared<FakeSignIn>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();

    std::unique_ptr<SetupViewModel> make(SetupDebugOptions debug = {})
    {
        SetupViewModelParts p;
        p.agentTool = host.tool;
        p.configurator = host.config;
        p.host = &host;
        p.downloader = downloader;
        p.signIn = signIn;
        p.clock = clock;
        p.debug = std::move(debug);
        return std::make_unique<SetupViewModel>(std::move(p));
    }
};

} // namespace

class TestSetupFlow : public QObject {
    Q_OBJECT
private slots:
    void foundAndSignedInRunsThroughToLayout()
    {
        Fixture f;
        f.host.tool->installed = true;
        f.signIn->signedIn = true;
        auto model = f.make();
        QList<SetupState> seen;
        connect(model.get(), &SetupViewModel::stateChanged, this, [&] { seen << model->state(); });
        model->startSetup();
        const QList<SetupState> expected{SetupState::of(K::checkingClaude), SetupState::claudeCheckComplete(true),
            SetupState::of(K::checkingAuth), SetupState::authComplete(true), SetupState::of(K::configuringMCP),
            SetupState::configurationComplete(true, std::nullopt), SetupState::of(K::layoutHotkeys)};
        QCOMPARE(seen, expected);
        QCOMPARE(model->terminalOutput(), QStringLiteral("=== VELMO Setup ===\n\nChecking Claude Code...\nClaude Code is ready.\n\n"
            "Checking authentication...\nSigned in.\n\nInstalling VELMO MCP server...\nVELMO agent configured.\n\n"));
        QVERIFY(model->existingCLIDetected());
        QCOMPARE(f.host.events(), (QStringList{"page:/setup", "setup-funnel-start", "setup-cli-detected", "page:/setup/auth",
            "setup-mcp-configured", "page:/setup/layout", "setup-layout-step"}));

        model->setSelectedPanelLayout(PanelLayout::zen);
        model->setSelectedLayoutStyle(LayoutStyle::matrix);
        model->proceedToHandoff();
        QCOMPARE(model->state().kind, K::handoff);
        QCOMPARE(f.host.layout, PanelLayout::zen);
        QCOMPARE(f.host.style, LayoutStyle::matrix);
        QCOMPARE(model->footerStep(), 3);
    }

    void analyticsOffSendsNothing()
    {
        Fixture f;
        f.host.enabled = false;
        f.host.tool->installed = true;
        auto model = f.make();
        model->startSetup();
        QCOMPARE(model->state().kind, K::authenticating); // found, not signed in
        QVERIFY(f.host.records.isEmpty());
    }

    void notFoundThenManualInstallDetectsTheTool()
    {
        Fixture f;
        auto model = f.make();
        model->startSetup();
        QCOMPARE(model->state().kind, K::selectingProvider);
        QVERIFY(model->terminalOutput().endsWith("Claude Code not found.\nSelect a provider to download.\n\n"));

        model->startManualInstall(AIProvider::claude);
        QCOMPARE(model->state().kind, K::waitingForManualInstall);
        QCOMPARE(f.host.opened, QList<QUrl>{documentationURL(AIProvider::claude)});
        f.clock->advance(4900);
        QCOMPARE(f.host.tool->checks, 1); // only the first check so far
        f.clock->advance(100);
        QCOMPARE(f.host.tool->checks, 2);
        f.host.tool->installed = true;
        f.clock->advance(5000);
        QCOMPARE(model->state().kind, K::authenticating);
        QVERIFY(model->terminalOutput().contains("Claude Code detected!\n\n"));
        QVERIFY(model->canOpenLogin());
        f.clock->advance(20000);
        QCOMPARE(f.host.tool->checks, 3); // the poll ended on detection
    }

    void noBrowserShowsTheAddress()
    {
        Fixture f;
        f.host.browserOpens = false;
        auto model = f.make();
        model->startSetup();
        model->startManualInstall(AIProvider::claude);
        QCOMPARE(model->state().kind, K::waitingForManualInstall);
        QVERIFY2(model->terminalOutput().contains("No web browser could be opened. Open this address yourself: "
                                                  + documentationURL(AIProvider::claude).toString() + "\n"),
                 qPrintable(model->terminalOutput()));
    }

    void secondInstallPollReplacesTheFirst()
    {
        Fixture f;
        auto model = f.make();
        model->startSetup();
        model->startInstallPolling();
        model->startInstallPolling();
        f.clock->advance(5000);
        QCOMPARE(f.host.tool->checks, 2); // the first check and one poll pass
        model->backToProviders();
        f.clock->advance(10000);
        QCOMPARE(f.host.tool->checks, 2);
    }

    void downloadSucceedsAndSignsIn()
    {
        Fixture f;
        f.downloader->gate.held = true;
        auto model = f.make();
        model->startSetup();
        model->setProperty("selectedSetupProvider", int(AIProvider::codex));
        model->downloadAndSetUp();
        QCOMPARE(f.host.provider, AIProvider::codex); // the environment switched
        QCOMPARE(model->providerName(), QStringLiteral("OpenAI Codex"));
        QCOMPARE(model->state(), SetupState::downloading(0.0));
        f.downloader->m_progress = 0.25;
        f.downloader->downloaded = 1'500'000;
        f.clock->advance(100);
        QCOMPARE(model->state(), SetupState::downloading(0.25));
        QCOMPARE(model->byteLine(), QStringLiteral("1.5 MB / ..."));
        f.downloader->total = 6'000'000;
        f.clock->advance(100);
        QCOMPARE(model->byteLine(), QStringLiteral("1.5 MB / 6.0 MB"));
        f.host.tool->installed = true;
        f.downloader->gate.release();
        QVERIFY(!model->isDownloadPolling());
        QVERIFY(model->terminalOutput().contains("OpenAI Codex v2.1.0 downloaded.\n\n"));
        QCOMPARE(model->state().kind, K::authenticating);
    }

    void downloadFailureThenRetry()
    {
        Fixture f;
        f.downloader->gate.held = true;
        f.downloader->outcome = {std::nullopt, QStringLiteral("Network down")};
        auto model = f.make();
        model->startSetup();
        model->downloadAndSetUp();
        f.downloader->gate.release();
        QCOMPARE(model->state(), SetupState::downloadFailed("Network down"));
        f.clock->advance(1000);
        QCOMPARE(model->state(), SetupState::downloadFailed("Network down")); // no poll pass after the failure
        QCOMPARE(f.host.events().last(), QStringLiteral("setup-download-failed"));

        f.downloader->outcome = {QStringLiteral("1.0.0"), {}};
        f.host.tool->installed = true;
        model->retryDownload();
        QCOMPARE(model->state().kind, K::authenticating);
    }

    void cancelStopsThePollBeforeItMovesTheState()
    {
        Fixture f;
        f.downloader->gate.held = true;
        auto model = f.make();
        model->startSetup();
        model->downloadAndSetUp();
        f.clock->advance(300);
        model->cancelDownload();
        QCOMPARE(model->state().kind, K::selectingProvider);
        QCOMPARE(f.downloader->cancels, 1);
        f.clock->advance(1000);
        QCOMPARE(model->state().kind, K::selectingProvider);
        f.downloader->gate.release(); // the cancelled download now fails
        QCOMPARE(model->state().kind, K::selectingProvider); // the table refuses downloadFailed from here
    }

    // The run ends well after Cancel (it was past the transfer): its outcome
    // is dropped, the user stays at the providers and nothing moves on.
    void aSuccessAfterCancelIsDropped()
    {
        Fixture f;
        f.downloader->gate.held = true;
        auto model = f.make();
        model->startSetup();
        QCOMPARE(model->state().kind, K::selectingProvider);
        model->downloadAndSetUp();
        model->cancelDownload();
        const int checks = f.host.tool->checks;
        const QString output = model->terminalOutput();
        f.downloader->outcome = {QStringLiteral("2.1.0"), {}};
        f.host.tool->installed = true;
        f.downloader->gate.release();
        f.clock->advance(1000);
        QCOMPARE(model->state().kind, K::selectingProvider);
        QCOMPARE(f.host.tool->checks, checks);
        QCOMPARE(model->terminalOutput(), output);
    }

    void forcedNotFoundNeverAsksTheTool()
    {
        Fixture f;
        f.host.tool->installed = true;
        auto model = f.make(SetupDebugOptions{std::nullopt, true});
        model->startSetup();
        QCOMPARE(model->state().kind, K::selectingProvider);
        model->retryDownload();
        QVERIFY(model->terminalOutput().endsWith("Binary verification failed.\n"));
        model->startManualInstall(AIProvider::claude);
        f.clock->advance(30000);
        QCOMPARE(f.host.tool->checks, 0);
    }

    void signInOutcomes_data()
    {
        QTest::addColumn<int>("finalState");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("success");
        QTest::addColumn<bool>("event");
        QTest::newRow("signed in") << int(SetupSignIn::State::authenticated) << "Signed in successfully!\n\n" << true << true;
        QTest::newRow("time-out") << int(SetupSignIn::State::failed) << "Login failed: Login timed out\n" << false << true;
        QTest::newRow("not signed in") << int(SetupSignIn::State::notAuthenticated) << QString() << false << false;
    }
    void signInOutcomes()
    {
        QFETCH(int, finalState);
        QFETCH(QString, line);
        Fixture f;
        f.host.tool->installed = true;
        f.signIn->failure = QStringLiteral("Login timed out");
        auto model = f.make();
        model->startSetup();
        QCOMPARE(model->state().kind, K::authenticating);
        const QString before = model->terminalOutput();
        model->openLogin();
        QCOMPARE(f.signIn->logins, 1);
        f.clock->advance(1000);
        QCOMPARE(model->state().kind, K::authenticating); // still waiting on the login
        f.signIn->m_state = SetupSignIn::State(finalState);
        f.clock->advance(500);
        QCOMPARE(model->state().kind, K::layoutHotkeys);
        const QString added = model->terminalOutput().mid(before.size());
        QCOMPARE(added, QStringLiteral("Opening login...\n") + line
                 + QStringLiteral("Installing VELMO MCP server...\nVELMO agent configured.\n\n"));
        QFETCH(bool, event);
        QCOMPARE(f.host.events().contains("setup-auth-complete"), event);
    }

    void mcpFailureStopsTheFlow()
    {
        Fixture f;
        f.host.tool->installed = true;
        f.signIn->signedIn = true;
        f.host.config->failure = QStringLiteral("Node not found");
        auto model = f.make();
        model->startSetup();
        QCOMPARE(model->state(), SetupState::configurationComplete(false, QStringLiteral("Node not found")));
        QVERIFY(model->terminalOutput().endsWith("Failed: Node not found\n"));
        QCOMPARE(f.host.records.last().data.value("error").toString(), QStringLiteral("Node not found"));
        model->transition(SetupState::of(K::layoutHotkeys));
        QCOMPARE(model->state().kind, K::configurationComplete);

        // The user is not stuck there: the reason shows and Retry runs the registration again.
        QVERIFY(model->configurationFailed());
        QCOMPARE(model->subtitle(), QStringLiteral("Node not found"));
        f.host.config->failure.reset();
        model->retryConfiguration();
        QCOMPARE(f.host.config->runs, 2);
        QCOMPARE(model->state().kind, K::layoutHotkeys);
        QVERIFY(!model->configurationFailed());
        model->retryConfiguration(); // only a failed registration is retried
        QCOMPARE(f.host.config->runs, 2);
    }

    // The address the tool prints shows while its login runs, https only, and opens on a click.
    void signInAddressIsShownAsALink()
    {
        Fixture f;
        f.host.tool->installed = true;
        auto model = f.make();
        model->startSetup();
        model->openLogin();
        QCOMPARE(model->loginUrl(), QString());
        f.signIn->url = QStringLiteral("http://claude.example/oauth?code=1");
        f.clock->advance(500);
        QCOMPARE(model->loginUrl(), QString());
        model->openLoginUrl();
        QVERIFY(f.host.opened.isEmpty());
        f.signIn->url = QStringLiteral("https://claude.ai/oauth/authorize?code=1");
        f.clock->advance(500);
        QCOMPARE(model->loginUrl(), f.signIn->url);
        model->openLoginUrl();
        QCOMPARE(f.host.opened, QList<QUrl>{QUrl(f.signIn->url)});
        f.signIn->m_state = SetupSignIn::State::authenticated;
        f.clock->advance(500);
        QCOMPARE(model->loginUrl(), QString()); // gone with the login
    }

    void skipThenLateLoginConfiguresAgain()
    {
        Fixture f;
        f.host.tool->installed = true;
        auto model = f.make();
        model->startSetup();
        model->openLogin();
        model->skipAuth();
        QCOMPARE(model->state().kind, K::layoutHotkeys);
        f.signIn->m_state = SetupSignIn::State::authenticated;
        f.clock->advance(500);
        QCOMPARE(model->state().kind, K::layoutHotkeys); // refused moves change nothing
        QCOMPARE(f.host.config->runs, 2);
        QVERIFY(model->terminalOutput().contains("Signed in successfully!"));
    }

    void replacedControllerStopsItsChildren()
    {
        Fixture f;
        f.host.tool->installed = true;
        auto first = f.make();
        first->startSetup();
        first->openLogin();
        first->startInstallPolling();
        QVERIFY(first->isInstallPolling());
        const int checks = f.host.tool->checks;
        // The window shows again: a new controller replaces the first.
        first.reset();
        QCOMPARE(f.signIn->cleanups, 1);
        auto second = f.make();
        f.signIn->m_state = SetupSignIn::State::authenticated;
        f.clock->advance(10000);
        QCOMPARE(f.host.tool->checks, checks); // the old install poll is gone
        QCOMPARE(f.host.config->runs, 0);      // the old sign-in wait went nowhere
        QCOMPARE(second->state().kind, K::idle);
    }

    void deletedWhileAServiceIsAwaited()
    {
        Fixture f;
        f.host.tool->gate.held = true;
        auto model = f.make();
        model->startSetup();
        model.reset();
        f.host.tool->gate.release(); // resumes a flow whose controller is gone
        QVERIFY(f.host.records.size() == 2);
    }

    void providerSwitchKeepsTheOldServiceForItsFlow()
    {
        Fixture f;
        f.host.tool->gate.held = true;
        auto model = f.make();
        model->startSetup();
        std::weak_ptr<FakeAgentTool> old = f.host.tool;
        model->selectProvider(AIProvider::codex);
        QVERIFY(!old.expired()); // the suspended check still holds it
        old.lock()->gate.release();
        QVERIFY(old.expired());
        QCOMPARE(model->providerName(), QStringLiteral("OpenAI Codex"));
    }
};

QTEST_GUILESS_MAIN(TestSetupFlow)
#include "tst_setup_flow.moc"
