// The onboarding's states: the transition table over every pair, the texts,
// the step ids, the debug states and the guarded transition with the hold.
#include "onboarding/SetupState.h"
#include "onboarding/SetupViewModel.h"
#include "SetupFakes.h"

#include <QSet>
#include <QtTest>

using namespace velmo;
using K = SetupState::Kind;
Q_DECLARE_METATYPE(velmo::SetupState)

namespace {

QList<QPair<QString, SetupState>> samples()
{
    return {
        {"idle", SetupState::of(K::idle)},
        {"checking", SetupState::of(K::checkingClaude)},
        {"ready", SetupState::claudeCheckComplete(true)},
        {"notReady", SetupState::claudeCheckComplete(false)},
        {"provider", SetupState::of(K::selectingProvider)},
        {"manual", SetupState::of(K::waitingForManualInstall)},
        {"dl2", SetupState::downloading(0.2)},
        {"dl3", SetupState::downloading(0.3)},
        {"dlFailed", SetupState::downloadFailed("x")},
        {"checkingAuth", SetupState::of(K::checkingAuth)},
        {"authenticating", SetupState::of(K::authenticating)},
        {"authYes", SetupState::authComplete(true)},
        {"authNo", SetupState::authComplete(false)},
        {"mcp", SetupState::of(K::configuringMCP)},
        {"mcpYes", SetupState::configurationComplete(true, std::nullopt)},
        {"mcpNo", SetupState::configurationComplete(false, QStringLiteral("x"))},
        {"layout", SetupState::of(K::layoutHotkeys)},
        {"handoff", SetupState::of(K::handoff)},
        {"failedA", SetupState::failed(SetupError::unknown("a"))},
        {"failedB", SetupState::failed({SetupError::Kind::claudeNotFound, {}})},
    };
}

// Allowed moves besides `failed`, by sample name.
QHash<QString, QSet<QString>> allowed()
{
    return {
        {"idle", {"checking"}},
        {"checking", {"ready", "notReady"}},
        {"ready", {"checkingAuth", "mcp"}},
        {"notReady", {"provider"}},
        {"provider", {"dl2", "dl3", "checking", "manual"}},
        {"manual", {"checking", "provider"}},
        {"dl2", {"dl2", "dl3", "dlFailed", "checking"}},
        {"dl3", {"dl2", "dl3", "dlFailed", "checking"}},
        {"dlFailed", {"dl2", "dl3", "provider", "manual"}},
        {"checkingAuth", {"authenticating", "authYes", "authNo", "mcp"}},
        {"authenticating", {"authYes", "authNo"}},
        {"authYes", {"mcp"}},
        {"authNo", {"mcp"}},
        {"mcp", {"mcpYes", "mcpNo"}},
        {"mcpYes", {"layout"}},
        {"mcpNo", {"mcp"}},
        {"layout", {"handoff"}},
        {"handoff", {}},
        {"failedA", {"idle"}},
        {"failedB", {"idle"}},
    };
}

SetupViewModelParts parts(test::FakeHost* host, SetupDebugOptions debug = {})
{
    SetupViewModelParts p;
    p.agentTool = host->tool;
    p.configurator = host->config;
    p.host = host;
    p.downloader = std::make_shared<test::FakeDownloader>();
    p.signIn = std::make_shared<test::FakeSignIn>();
    p.clock = std::make_shared<test::FakeClock>();
    p.debug = std::move(debug);
    return p;
}

} // namespace

class TestSetupStates : public QObject {
    Q_OBJECT
private slots:
    void transitionTableCoversEveryPair()
    {
        const auto all = samples();
        const auto table = allowed();
        for (const auto& [fromName, from] : all) {
            for (const auto& [toName, to] : all) {
                const bool expected = to.kind == K::failed || table.value(fromName).contains(toName);
                QVERIFY2(from.canTransition(to) == expected, qPrintable(fromName + " -> " + toName));
            }
        }
    }

    void texts_data()
    {
        QTest::addColumn<SetupState>("state");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("stepId");
        QTest::newRow("idle") << SetupState::of(K::idle) << "Starting" << "Starting setup..." << "idle";
        QTest::newRow("ready") << SetupState::claudeCheckComplete(true) << "Checking AI" << "AI CLI is ready!" << "aiCheck";
        QTest::newRow("notReady") << SetupState::claudeCheckComplete(false) << "Checking AI" << "AI CLI needs setup." << "aiCheck";
        QTest::newRow("dlFailed") << SetupState::downloadFailed("boom") << "Download Failed" << "Download failed: boom" << "download";
        QTest::newRow("authNo") << SetupState::authComplete(false) << "Signed In" << "Sign in skipped." << "auth";
        QTest::newRow("mcpNoText") << SetupState::configurationComplete(false, std::nullopt) << "Configuring" << "Configuration failed." << "mcp";
        QTest::newRow("mcpText") << SetupState::configurationComplete(false, QStringLiteral("Node not found")) << "Configuring" << "Node not found" << "mcp";
        QTest::newRow("handoff") << SetupState::of(K::handoff) << "You're all set"
                                 << "Velmo lives in your menu bar — press your hotkey to summon it any time." << "handoff";
        QTest::newRow("failed") << SetupState::failed(SetupError::unknown("Debug forced failure")) << "Setup Failed"
                                << "An unexpected error occurred: Debug forced failure" << "failed";
    }
    void texts()
    {
        QFETCH(SetupState, state);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, stepId);
        QCOMPARE(state.title(), title);
        QCOMPARE(state.subtitle(), subtitle);
        QCOMPARE(state.stepId(), stepId);
    }

    void stepIdsMapToTheirDebugStates()
    {
        for (const QString id : {"idle", "aiCheck", "provider", "download", "manualInstall", "auth", "mcp", "layout",
                                 "handoff", "failed"}) {
            const auto state = SetupState::fromStepId(id);
            QVERIFY(state);
            QCOMPARE(state->stepId(), id);
        }
        QCOMPARE(SetupState::fromStepId("download")->progress, 0.5);
        QVERIFY(!SetupState::fromStepId("Auth"));
        QVERIFY(!SetupState::fromStepId("checkingAuth"));
        QCOMPARE(SetupError({SetupError::Kind::claudeNotFound, {}}).errorDescription(),
                 QStringLiteral("AI CLI was not found on your system."));
        QCOMPARE(SetupState::claudeCheckComplete(true).debugText(), QStringLiteral("claudeCheckComplete(ready: true)"));
        QCOMPARE(SetupState::downloading(0.5).debugText(), QStringLiteral("downloading(progress: 0.5)"));
    }

    void debugArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("hold");
        QTest::addColumn<bool>("force");
        QTest::newRow("none") << QStringList{"velmo"} << QString() << false;
        QTest::newRow("hold") << QStringList{"velmo", "-setupHoldState", "auth"} << "auth" << false;
        QTest::newRow("last") << QStringList{"velmo", "-setupHoldState"} << QString() << false;
        QTest::newRow("first wins") << QStringList{"-setupHoldState", "mcp", "-setupHoldState", "layout", "-forceCLINotFound"}
                                    << "mcp" << true;
    }
    void debugArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, hold);
        QFETCH(bool, force);
        const auto options = SetupDebugOptions::fromArguments(arguments);
        QCOMPARE(options.holdState.value_or(QString()), hold);
        QCOMPARE(options.forceCLINotFound, force);
    }

    void refusedTransitionChangesNothing()
    {
        test::FakeHost host;
        SetupViewModel model(parts(&host));
        model.transition(SetupState::of(K::handoff));
        QCOMPARE(model.state(), SetupState::of(K::idle));
        model.transition(SetupState::failed(SetupError::unknown("a")));
        model.transition(SetupState::failed(SetupError::unknown("b")));
        QCOMPARE(model.state(), SetupState::failed(SetupError::unknown("b")));
        model.transition(SetupState::of(K::checkingClaude));
        QCOMPARE(model.state().kind, K::failed);
    }

    void holdKeepsTheStepButAllowsMovesWithinIt()
    {
        test::FakeHost host;
        host.tool->installed = true;
        auto p = parts(&host, SetupDebugOptions{QStringLiteral("auth"), false});
        auto signIn = std::static_pointer_cast<test::FakeSignIn>(p.signIn);
        signIn->stateAfterStart = SetupSignIn::State::authenticated;
        SetupViewModel model(std::move(p));
        model.startSetup();
        QCOMPARE(model.state().kind, K::authenticating);
        QVERIFY(model.hasReachedHoldState());
        QCOMPARE(host.tool->checks, 0);
        model.openLogin(); // no tool path yet: nothing happens
        QCOMPARE(signIn->logins, 0);
        host.tool->m_binaryPath = QStringLiteral("/usr/bin/claude");
        model.openLogin();
        QCOMPARE(model.state(), SetupState::authComplete(true));
        QCOMPARE(host.config->runs, 1); // the configuration still ran; its state change was held
    }

    void holdOnUnknownStepHoldsNothing()
    {
        test::FakeHost host;
        SetupViewModel model(parts(&host, SetupDebugOptions{QStringLiteral("nowhere"), false}));
        model.transition(SetupState::of(K::checkingClaude));
        model.transition(SetupState::claudeCheckComplete(false));
        QCOMPARE(model.state(), SetupState::claudeCheckComplete(false));
        QVERIFY(!model.hasReachedHoldState());
    }
};

QTEST_GUILESS_MAIN(TestSetupStates)
#include "tst_setup_states.moc"
