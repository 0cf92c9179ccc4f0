// Both providers through the factory, at the level of the message stream: a
// stand-in tool replays a recorded run of the real tool, and the same owner
// code sees an assistant answer and the turn's end.
#include "agents/providers/AIServiceFactory.h"
#include "agents/providers/ClaudeConfigService.h"
#include "agents/providers/CodexConfigService.h"
#include "support/TestEnvironment.h"

#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

using namespace velmo;
using Type = AIMessage::MessageType;

namespace {

// A managed `<word>` that prints a recorded run (Claude's after reading one turn).
void installReplay(AIProvider provider)
{
    const QString word = rawValue(provider);
    const QString fixture = test::sourceDir() + "/tests/agents/providers/fixtures/" + word + "/text-answer.jsonl";
    const QString folder = BaseAIService::managedBinDirectory();
    QDir().mkpath(folder);
    QFile file(folder + "/" + word);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    const QString body = provider == AIProvider::claude ? "read line\ncat \"$1\"\n" : "cat \"$1\"\n";
    file.write(("#!/bin/sh\nset -- \"" + fixture + "\"\n" + body).toUtf8());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// What an owner does with a thread's first turn.
QCoro::Task<QStringList> firstTurn(BaseAIService& service, QString project)
{
    QStringList seen;
    const AIServiceFailure started = co_await service.startWithDefaultOptions(std::nullopt, project, false);
    if (auto failure = started) {
        seen << "start failed: " + describe(*failure);
        co_return seen;
    }
    auto stream = service.messageStream();
    const AIServiceFailure sent = co_await service.sendMessage("hello there");
    if (auto failure = sent) {
        seen << "send failed: " + describe(*failure);
        co_return seen;
    }
    for (;;) {
        const auto message = co_await stream->next();
        if (!message)
            break;
        if (message->type == Type::assistant || message->type == Type::result)
            seen << rawValue(message->type) + (message->content.isEmpty() ? "" : ":" + message->content);
        if (message->type == Type::result)
            break;
    }
    service.stop();
    co_return seen;
}

} // namespace

class TestServiceFactory : public QObject {
    Q_OBJECT
private slots:
    void sameStreamForBothProviders_data();
    void sameStreamForBothProviders();
    void everyCallBuildsNewParts();
};

void TestServiceFactory::sameStreamForBothProviders_data()
{
    QTest::addColumn<AIProvider>("provider");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("claude") << AIProvider::claude
                            << QStringList{"assistant:Echo: hello there", "result:Echo: hello there"};
    QTest::newRow("codex") << AIProvider::codex << QStringList{"assistant:Echo: hello there", "result"};
}

void TestServiceFactory::sameStreamForBothProviders()
{
    QFETCH(AIProvider, provider);
    QFETCH(QStringList, expected);
    installReplay(provider);
    auto service = makeAIService(provider);
    QProcessEnvironment environment;
    environment.insert("PATH", "/usr/bin:/bin");
    service->setProcessEnvironment(environment);
    QCOMPARE(service->provider(), provider);
    QTemporaryDir project;
    QCOMPARE(QCoro::waitFor(firstTurn(*service, project.path())), expected);
    QVERIFY(!service->isRunning());
}

void TestServiceFactory::everyCallBuildsNewParts()
{
    for (AIProvider provider : kAllProviders) {
        auto first = makeAIService(provider);
        auto second = makeAIService(provider);
        QVERIFY(first.get() != second.get());
        QCOMPARE(first->commandBuilder().provider(), provider);
        QCOMPARE(first->messageParser().provider(), provider);
        QCOMPARE(first->commandBuilder().installationCheckCommand(), QStringList({"which", rawValue(provider)}));
        QCOMPARE(makeAIConfigurationService(provider)->provider(), provider);
    }
    QVERIFY(dynamic_cast<ClaudeConfigService*>(makeAIConfigurationService(AIProvider::claude).get()));
    QVERIFY(dynamic_cast<CodexConfigService*>(makeAIConfigurationService(AIProvider::codex).get()));
}

VELMO_TEST_MAIN(TestServiceFactory)
#include "tst_service_factory.moc"
