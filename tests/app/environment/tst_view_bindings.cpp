// What the views can reach: the registered enumerations by their scoped
// names, the environment's and the chat's properties with their change
// signals (a binding re-evaluates), writes from a view that store the usual
// raw texts, and invokable coroutines that hand QML a task.
#include "support/TestEnvironment.h"

#include "EnvironmentFakes.h"
#include "app/environment/AppChatEnvironment.h"
#include "app/environment/ViewTypes.h"
#include "chat/ChatViewModel.h"
#include "organization/OrganizationEnums.h"
#include "organization/ThoughtLog.h"

#include <QQmlComponent>
#include <QQmlEngine>

using namespace velmo;
using namespace velmo::test;

namespace {

// One QML object with `env` and `chat` set and the given property declarations.
std::unique_ptr<QObject> load(QQmlEngine& engine, const QByteArray& body, AppEnvironment* env, ChatViewModel* chat)
{
    QQmlComponent component(&engine);
    component.setData("import QtQml\nimport Velmo.Core\nimport Velmo.Model\nimport Velmo.Organization\n"
                      "import Velmo.Chat\nimport Velmo.App\n"
                      "QtObject {\n property AppEnvironment env\n property ChatViewModel chat\n"
                          + body + "\n}",
        QUrl(QStringLiteral("qrc:/bindings.qml")));
    std::unique_ptr<QObject> object(component.createWithInitialProperties(
        {{QStringLiteral("env"), QVariant::fromValue(env)}, {QStringLiteral("chat"), QVariant::fromValue(chat)}}));
    if (!object)
        qWarning() << component.errors();
    return object;
}

struct Rig {
    EnvironmentFixture fixture;
    std::unique_ptr<AppEnvironment> env = fixture.make();
    AppChatEnvironment chatEnvironment{*env, nullptr};
    ChatViewModel chat{&chatEnvironment, nullptr};
    QQmlEngine engine;
    Rig() { registerViewTypes(); }
};

} // namespace

class TestViewBindings : public QObject {
    Q_OBJECT
private slots:
    // Admin mode as a user who may use it; as root it is not offered (tst_environment_settings).
    void initTestCase() { velmo::assumeRunsAsRoot(false); }
    // Every enumeration a view shows is reachable by its scoped name, with the C++ value.
    void enumerationsByScopedName_data()
    {
        QTest::addColumn<QByteArray>("expression");
        QTest::addColumn<int>("value");
        QTest::newRow("panel layout") << QByteArray("AppearanceEnums.PanelLayout.spotlight") << int(PanelLayout::spotlight);
        QTest::newRow("layout style") << QByteArray("AppearanceEnums.LayoutStyle.roseGold") << int(LayoutStyle::roseGold);
        QTest::newRow("user mode") << QByteArray("AccountEnums.UserMode.default_") << int(UserMode::default_);
        QTest::newRow("provider") << QByteArray("AgentToolEnums.AIProvider.codex") << int(AIProvider::codex);
        QTest::newRow("model") << QByteArray("AgentToolEnums.AIModel.haiku") << int(AIModel::haiku);
        QTest::newRow("message role") << QByteArray("MessageEnums.MessageRole.toolResult") << int(MessageRole::toolResult);
        QTest::newRow("agent status") << QByteArray("OrganizationEnums.AgentStatus.processing") << int(AgentStatus::processing);
        QTest::newRow("execution status") << QByteArray("ExecutionEnums.ExecutionStatus.paused") << int(ExecutionStatus::paused);
        QTest::newRow("chat mode") << QByteArray("ChatModeEnums.ChatMode.longRunning") << int(ChatMode::longRunning);
    }
    void enumerationsByScopedName()
    {
        QFETCH(QByteArray, expression);
        QFETCH(int, value);
        Rig rig;
        auto object = load(rig.engine, " property var value: " + expression, rig.env.get(), &rig.chat);
        QVERIFY(object);
        QCOMPARE(object->property("value").toInt(), value);
    }

    // A binding on a setting follows the setting; a view's write is stored as the usual raw text.
    void settingsBindAndWriteBack()
    {
        Rig rig;
        auto object = load(rig.engine,
            " property bool compact: env.panelLayout === AppearanceEnums.PanelLayout.compact\n"
            " property bool codex: env.selectedProvider === AgentToolEnums.AIProvider.codex\n"
            " property bool admin: env.userMode === AccountEnums.UserMode.admin\n"
            " property bool sound: env.playCompletionSound\n"
            " property string model: env.selectedModel\n"
            " function pickMatrix() { env.layoutStyle = AppearanceEnums.LayoutStyle.matrix }",
            rig.env.get(), &rig.chat);
        QVERIFY(object);
        QVERIFY(!object->property("compact").toBool());
        rig.env->setPanelLayout(PanelLayout::compact);
        QVERIFY(object->property("compact").toBool());
        rig.env->setUserMode(UserMode::admin);
        QVERIFY(object->property("admin").toBool());
        rig.env->setPlayCompletionSound(false);
        QVERIFY(!object->property("sound").toBool());
        rig.env->setSelectedModel(AIModel::sonnet);
        QCOMPARE(object->property("model").toString(), QStringLiteral("sonnet"));
        rig.env->setSelectedProvider(AIProvider::codex);
        QVERIFY(object->property("codex").toBool());
        QMetaObject::invokeMethod(object.get(), "pickMatrix");
        QCOMPARE(rig.env->layoutStyle(), LayoutStyle::matrix);
        QCOMPARE(rig.fixture.settings.stringValue(QStringLiteral("layoutStyle")), QStringLiteral("matrix"));
    }

    // The active workspace and its session manager are objects a view can bind to, owned by C++.
    void activeWorkspaceAndSessionManager()
    {
        Rig rig;
        auto object = load(rig.engine,
            " property string workspaceName: env.activeWorkspace ? env.activeWorkspace.displayName : \"\"\n"
            " property bool hasSessions: env.agentSessionManager !== null",
            rig.env.get(), &rig.chat);
        QVERIFY(object);
        QCOMPARE(object->property("workspaceName").toString(), QStringLiteral("Workspace 1"));
        QVERIFY(!object->property("hasSessions").toBool());
        rig.env->bootstrap(nullptr);
        QTRY_VERIFY(object->property("hasSessions").toBool());
        QCOMPARE(QQmlEngine::objectOwnership(rig.env->agentSessionManager()->asObject()), QQmlEngine::CppOwnership);
        QCOMPARE(QQmlEngine::objectOwnership(rig.env->activeWorkspace()), QQmlEngine::CppOwnership);
        const QString folder = rig.fixture.folder(QStringLiteral("shop"));
        rig.env->setProjectDirectory(folder);
        QCOMPARE(object->property("workspaceName").toString(), QStringLiteral("shop"));
    }

    // The chat's mode is an enumeration; its coroutines reach QML as tasks with then().
    void chatModeAndInvokableTasks()
    {
        Rig rig;
        auto object = load(rig.engine,
            " property bool plan: chat.chatMode === ChatModeEnums.ChatMode.plan\n"
            " property bool sent: false\n"
            " function send() { chat.submit().then(function() { sent = true }) }",
            rig.env.get(), &rig.chat);
        QVERIFY(object);
        QVERIFY(!object->property("plan").toBool());
        rig.chat.togglePlanMode();
        QVERIFY(object->property("plan").toBool());
        QMetaObject::invokeMethod(object.get(), "send"); // empty input: the turn ends at once
        QTRY_VERIFY(object->property("sent").toBool());
        QVERIFY(rig.chat.metaObject()->indexOfProperty("isConnected") < 0);
        QVERIFY(rig.chat.metaObject()->indexOfMethod("connect()") < 0);
    }
};

VELMO_TEST_MAIN(TestViewBindings)
#include "tst_view_bindings.moc"
#include "core/UserProfile.h"
