// Routing turns that nothing waits on still leave a trace when they fail.
#include "AgentFixtures.h"
#include "agents/dispatch/DispatchCoordinator.h"
#include "agents/dispatch/DispatchTexts.h"
#include "agents/sessions/thread/RoutineExecution.h"
#include "support/TestEnvironment.h"

#include <memory>
#include <vector>

using namespace velmo;
using namespace velmo::test;

namespace {

// A host whose boots and turn deliveries answer as told.
class FakeHost : public DispatchHost {
public:
    FakeHost()
    {
        Department ops;
        ops.id = "ops";
        ops.name = "Ops";
        ops.agents = {makeAgent("ops/olga", "Olga")};
        organization.departments = {ops};
    }

    std::optional<Template> dispatchOrganization() const override { return organization; }
    RoutineExecution* firstManualThread(const QString&) const override { return existing; }
    RoutineExecution* makeThread(const Agent& agent, const std::optional<Routine>& routine, bool) override
    {
        threads.push_back(std::make_unique<RoutineExecution>(routine, agent));
        return threads.back().get();
    }
    QString contextPrompt(const Agent&) const override { return "context"; }
    QCoro::Task<std::optional<BootFailure>> sendTask(RoutineExecution*, ThreadTurn, DispatchKind) override
    {
        const std::optional<BootFailure> failure = bootFailure;
        co_return failure;
    }
    QCoro::Task<std::optional<BootFailure>> deliverTurn(RoutineExecution*, QString text) override
    {
        delivered.append(text);
        const std::optional<BootFailure> failure = deliverFailure;
        co_return failure;
    }
    void completeThread(RoutineExecution*) override {}
    void failThread(RoutineExecution* thread, const QString& reason) override { failed.append({thread, reason}); }
    void discardThread(RoutineExecution*) override {}
    void holdTurn(RoutineExecution*, QString text) override { held.append(text); }

    Template organization;
    std::optional<BootFailure> bootFailure;
    std::optional<BootFailure> deliverFailure;
    QStringList delivered;
    QStringList held;
    std::vector<std::unique_ptr<RoutineExecution>> threads;
    // The user's own thread of the target, offered to "existing" redirects.
    RoutineExecution* existing = nullptr;
    QList<QPair<RoutineExecution*, QString>> failed;
};

AIToolCall redirectTo(const QString& target)
{
    AIToolCall call;
    call.id = "r1";
    call.name = "mcp__velmo__RedirectToAgent";
    call.input.redirectTarget = target;
    call.input.redirectContext = "Count the boxes";
    return call;
}

AIToolCall chainTo(const QString& target)
{
    AIToolCall call;
    call.id = "c1";
    call.name = "mcp__velmo__ChainAgents";
    call.input.chainSteps = QList<ChainStep>{ChainStep{target, QString("Count"), std::nullopt}};
    return call;
}

// The log lines written while it lives, whatever their level.
class LogLines {
public:
    LogLines() { m_previous = qInstallMessageHandler(collect); }
    ~LogLines() { qInstallMessageHandler(m_previous); }
    static QStringList& all()
    {
        static QStringList lines;
        return lines;
    }

private:
    static void collect(QtMsgType, const QMessageLogContext&, const QString& message) { all().append(message); }
    QtMessageHandler m_previous;
};

bool hasErrorLog(const RoutineExecution& thread, const QString& text)
{
    for (const ThoughtLog& entry : thread.logs())
        if (entry.type == ThoughtLogType::error && entry.message == text)
            return true;
    return false;
}

} // namespace

class TestDispatchCoordinator : public QObject {
    Q_OBJECT

private slots:
    void aTurnTheCallerCannotTakeIsLoggedAndKept_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("childStarts");
        QTest::addColumn<QString>("turn");
        QTest::newRow("the child's report") << "Olga" << true << reportTurn("Olga", "42 boxes");
        QTest::newRow("the child could not start") << "Olga" << false << failedReportTurn("Olga", "no slot");
        QTest::newRow("an unknown target") << "Legal" << true << unknownTargetTurn("Legal");
    }
    void aTurnTheCallerCannotTakeIsLoggedAndKept()
    {
        QFETCH(QString, target);
        QFETCH(bool, childStarts);
        QFETCH(QString, turn);
        FakeHost host;
        if (!childStarts)
            host.bootFailure = BootFailure{BootFailure::Kind::slotRefused, "no slot"};
        host.deliverFailure = BootFailure{BootFailure::Kind::sendFailed, "the agent process is not running"};
        DispatchCoordinator dispatch(host);
        RoutineExecution caller(std::nullopt, makeAgent("sales/hana", "Hana"));

        LogLines::all().clear();
        LogLines logs;
        dispatch.handleToolCall(&caller, redirectTo(target));
        if (target == "Olga" && childStarts) {
            QTRY_COMPARE(host.threads.size(), size_t(1));
            RoutineExecution* child = host.threads.front().get();
            child->appendMessage(RichMessage::make("42 boxes", MessageRole::assistant, std::nullopt));
            emit child->handOffCompleted();
        }
        QTRY_VERIFY(hasErrorLog(caller, "Routing turn not delivered: the agent process is not running"));
        QVERIFY(LogLines::all().contains("[Agent] routing: Hana could not take the turn: the agent process is not running"));
        QCOMPARE(host.delivered, QStringList{turn});
        QCOMPARE(caller.pendingChildReportbacks(), 0);
    }

    // A thread made for a redirect or a chain step that cannot boot ends
    // failed with the boot's reason; the user's own thread it was sent to stays as it is.
    void aChildThatCannotBootIsFailed_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("failsTheChild");
        QTest::newRow("redirect to a new thread") << "redirect" << true;
        QTest::newRow("redirect to the user's thread") << "existing" << false;
        QTest::newRow("chain step") << "chain" << true;
    }
    void aChildThatCannotBootIsFailed()
    {
        QFETCH(QString, kind);
        QFETCH(bool, failsTheChild);
        FakeHost host;
        host.bootFailure = BootFailure{BootFailure::Kind::startFailed, "Claude Code is not installed"};
        RoutineExecution users(std::nullopt, makeAgent("ops/olga", "Olga"));
        host.existing = &users;
        DispatchCoordinator dispatch(host);
        RoutineExecution caller(std::nullopt, makeAgent("sales/hana", "Hana"));
        AIToolCall call = kind == "chain" ? chainTo("Olga") : redirectTo("Olga");
        if (kind == "existing")
            call.input.redirectThread = "existing";
        dispatch.handleToolCall(&caller, call);
        QTRY_COMPARE(host.delivered.size(), 1); // the caller hears of the failure
        QVERIFY(host.delivered.first().startsWith("[Report from Olga] failed: "));
        if (failsTheChild) {
            QCOMPARE(host.threads.size(), size_t(1));
            QCOMPARE(host.failed.size(), 1);
            QCOMPARE(host.failed.first().first, host.threads.front().get());
            QVERIFY(host.failed.first().second.contains("Claude Code is not installed"));
        } else {
            QVERIFY(host.threads.empty());
            QVERIFY(host.failed.isEmpty());
        }
    }

    void aDeliveredTurnLeavesNoErrorBehind()
    {
        FakeHost host;
        DispatchCoordinator dispatch(host);
        RoutineExecution caller(std::nullopt, makeAgent("sales/hana", "Hana"));
        dispatch.handleToolCall(&caller, redirectTo("Legal"));
        QTRY_COMPARE(host.delivered, QStringList{unknownTargetTurn("Legal")});
        QVERIFY(caller.logs().isEmpty());
    }
};

VELMO_TEST_MAIN(TestDispatchCoordinator)
#include "tst_dispatch_coordinator.moc"
