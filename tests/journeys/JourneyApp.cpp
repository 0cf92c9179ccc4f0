#include "JourneyApp.h"

#include "UserInput.h"

#include "agents/sessions/ThreadStore.h"
#include "app/AppComposition.h"
#include "app/environment/SingleInstance.h"
#include "chat/ChatViewModel.h"
#include "persistence/ObjectStore.h"
#include "platform/SharedGraphicsContext.h"
#include "support/PublicHostGuard.h"
#include "support/TestWatchdog.h"

#include <QAbstractItemModel>
#include <QPointer>
#include <QDir>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QQuickWindow>
#include <QTest>

namespace velmo::journey {

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

void collect(QQuickItem* item, const std::function<bool(QQuickItem*)>& test, QList<QQuickItem*>& found)
{
    if (!item || !item->isVisible())
        return;
    if (test(item))
        found.append(item);
    // A web view's own items are Chromium's, built without type information;
    // what a journey looks for is never inside a page.
    if (item->inherits("QQuickWebEngineView"))
        return;
    for (QQuickItem* child : item->childItems())
        collect(child, test, found);
}

int roleOf(const QAbstractItemModel* model, const QByteArray& name)
{
    return model->roleNames().key(name, -1);
}

// " {completed 1: Read hello.txt}" for a row's tool group; empty without calls.
QString toolsOf(const QVariantMap& group)
{
    if (group.isEmpty() || group.value(QStringLiteral("isEmpty")).toBool())
        return {};
    QStringList parts;
    if (const int completed = group.value(QStringLiteral("completedCount")).toInt())
        parts << QStringLiteral("completed %1: %2").arg(completed).arg(group.value(QStringLiteral("summaryText")).toString());
    if (const auto failed = group.value(QStringLiteral("failed")).toList(); !failed.isEmpty())
        parts << QStringLiteral("failed %1").arg(failed.size());
    if (const auto running = group.value(QStringLiteral("running")).toList(); !running.isEmpty())
        parts << QStringLiteral("running %1").arg(running.size());
    return QStringLiteral(" {") + parts.join(QStringLiteral("; ")) + u'}';
}

QString storedLine(const RichMessage& message)
{
    QString line = rawValue(message.role) + QStringLiteral(" [") + rawValue(message.status) + QStringLiteral("]: ")
        + message.textContent();
    for (const MessageContent& block : message.content) {
        if (const auto* call = block.as<ToolCallContent>())
            line += QStringLiteral(" {call %1 %2}").arg(call->toolName, rawValue(call->status));
        if (const auto* result = block.as<ToolResultContent>())
            line += result->isError ? QStringLiteral(" {failed result}") : QStringLiteral(" {result}");
    }
    return line;
}

} // namespace

JourneyApp::JourneyApp(const QJsonObject& settings)
{
    m_projectFolder = QDir(m_folders.path()).filePath(QStringLiteral("project"));
    QDir().mkpath(m_projectFolder);
    m_projectFolder = QFileInfo(m_projectFolder).canonicalFilePath();
    writeFile(QDir::homePath() + QStringLiteral("/.config/Velmo/Velmo/settings.json"), QJsonDocument(settings).toJson());
    prepareTools();
}

JourneyApp::~JourneyApp()
{
    quit();
}

// The real tools on PATH, signed in to the fake model server: Claude by its
// API key, Codex by a model provider in its configuration.
void JourneyApp::prepareTools()
{
    // The variables set below can move the process's environment while another
    // thread reads it: the graphics driver does as it loads on the shared
    // context's thread, which the test's start began. That read crashed.
    SharedGraphicsContext::waitUntilMade();
    if (!m_server.start())
        qFatal("the fake model server did not start");
    const QString bin = QDir(m_folders.path()).filePath(QStringLiteral("bin"));
    QDir().mkpath(bin);
    for (const char* word : {"claude", "codex"}) {
        const QString tool = test::realTool(QString::fromLatin1(word));
        if (tool.isEmpty() || !QFile::link(tool, bin + u'/' + QLatin1String(word)))
            qFatal("the real %s is not installed: run scripts/setup (npm ci in tests/tools)", word);
    }
    // The app runs its tools with the login shell's environment, as a user's
    // terminal would: the tools are on the PATH the profile sets.
    writeFile(QDir::homePath() + QStringLiteral("/.profile"), "export PATH=\"" + bin.toUtf8() + ":$PATH\"\n");
    qputenv("PATH", (bin + u':' + qEnvironmentVariable("PATH")).toLocal8Bit());
    qputenv("ANTHROPIC_BASE_URL", m_server.baseUrl().toUtf8());
    qputenv("ANTHROPIC_API_KEY", "sk-fake-key");
    qputenv("DISABLE_AUTOUPDATER", "1");
    qputenv("CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC", "1");
    qputenv("FAKE_API_KEY", "fake");
    qputenv("BROWSER", "/bin/true");
    writeFile(QDir::homePath() + QStringLiteral("/.codex/config.toml"),
        QStringLiteral("model = \"gpt-5.1-codex\"\nmodel_provider = \"fake\"\n\n[model_providers.fake]\n"
                       "name = \"fake\"\nbase_url = \"%1/v1\"\nwire_api = \"responses\"\nenv_key = \"FAKE_API_KEY\"\n\n"
                       "[mcp_servers.velmo]\ncommand = \"node\"\nargs = [\"%2\"]\n")
            .arg(m_server.baseUrl(), test::toolsFolder() + QStringLiteral("/fake-mcp-server.mjs"))
            .toUtf8());
}

bool JourneyApp::start()
{
    // The app's own allowance lets the tools call its MCP tools; a journey
    // that allowed them in a permission file would pass without it.
    for (const QString& folder : {QDir::homePath(), m_projectFolder})
        for (const char* name : {"/.claude/settings.json", "/.claude/settings.local.json"})
            if (QFile::exists(folder + QLatin1String(name))) {
                m_failure = QStringLiteral("a journey wrote the permission file ") + folder + QLatin1String(name);
                return false;
            }
    m_instance = std::make_unique<SingleInstance>();
    // The version service is asked on loopback and usage events go to a
    // closed loopback port, never to the public hosts.
    const QUrl server(m_server.baseUrl());
    m_app = std::make_unique<AppComposition>(
        *m_instance, ReleaseHosts{server, server, server, server, server}, m_zenSite, test::closedAnalytics());
    if (const auto failure = m_app->start())
        m_failure = failure->description();
    return m_failure.isEmpty();
}

void JourneyApp::quit()
{
    if (!m_app)
        return;
    m_app->terminate();
    m_app.reset();
    m_instance.reset();
    // Windows and parts the app leaves to deferred deletes end before any of
    // their animations ticks again.
    for (int round = 0; round < 5; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool JourneyApp::startWithAssistant()
{
    if (!start())
        return false;
    if (!openProjectWithTemplate(QStringLiteral("minimal")))
        m_failure = QStringLiteral("the minimal template's project did not open");
    else if (!openAgent(QStringLiteral("Assistant")))
        m_failure = QStringLiteral("the Assistant's chat did not open");
    else
        return true;
    return false;
}

bool JourneyApp::openProjectWithTemplate(const QString& templateId)
{
    QObject* model = nullptr;
    if (!test::waitForStep(QStringLiteral("project panel shown"), [&] { return (model = projectPanelModel()) != nullptr; }, 60000))
        return false;
    QMetaObject::invokeMethod(model, "chooseFolder", Q_ARG(QUrl, QUrl::fromLocalFile(m_projectFolder)));
    if (!test::waitForStep(QStringLiteral("project folder chosen"), [&] { return model->property("hasProjectFolder").toBool(); }, 30000))
        return false;
    // The selector offers the templates it loads as it opens.
    QMetaObject::invokeMethod(model, "openTemplateSelector");
    QTest::qWait(200);
    bool applied = false;
    QMetaObject::invokeMethod(model, "applyTemplate", Q_RETURN_ARG(bool, applied), Q_ARG(QString, templateId));
    if (applied && test::waitForStep(QStringLiteral("template's organization laid out"), [&] { return model->property("hasOrganization").toBool(); }, 30000))
        return true;
    qWarning() << "journey: template" << templateId << "applied:" << applied << "organization:"
               << model->property("hasOrganization") << "error:" << model->property("errorText");
    return false;
}

QObject* JourneyApp::projectPanelModel() const
{
    QQuickItem* panel = findItemWhere([](QQuickItem* item) {
        return item->objectName() == QLatin1String("rightProjectPanel") && item->property("panelModel").value<QObject*>();
    });
    return panel ? panel->property("panelModel").value<QObject*>() : nullptr;
}

QList<QQuickWindow*> JourneyApp::shownWindows() const
{
    QList<QQuickWindow*> windows;
    for (QWindow* window : QGuiApplication::topLevelWindows())
        if (auto* quick = qobject_cast<QQuickWindow*>(window); quick && quick->isVisible())
            windows.append(quick);
    return windows;
}

QList<QQuickItem*> JourneyApp::findItemsWhere(const std::function<bool(QQuickItem*)>& test) const
{
    QList<QQuickItem*> found;
    for (QQuickWindow* window : shownWindows())
        collect(window->contentItem(), test, found);
    return found;
}

QQuickItem* JourneyApp::findItemWhere(const std::function<bool(QQuickItem*)>& test) const
{
    const QList<QQuickItem*> found = findItemsWhere(test);
    return found.isEmpty() ? nullptr : found.constFirst();
}

QQuickItem* JourneyApp::findItem(const QString& objectName) const
{
    return findItemWhere([&](QQuickItem* item) { return item->objectName() == objectName; });
}

QQuickItem* JourneyApp::waitForItem(const QString& objectName, int timeoutMs) const
{
    QQuickItem* item = nullptr;
    [[maybe_unused]] const bool found = test::waitForStep(QStringLiteral("item %1 shown").arg(objectName), [&] { return (item = findItem(objectName)) != nullptr; }, timeoutMs);
    return item;
}

bool JourneyApp::waitUntilSteady(QQuickItem* item) const
{
    const QPointer<QQuickItem> target(item);
    // Where a click aims, on the screen: the item moves in its window, and the
    // window manager still places or sizes a window that has just come up.
    QPointF last(-1e9, -1e9);
    QPointF before = last;
    // An item its view replaces ends the wait at once: there is nothing left to rest.
    const bool steady = ::velmo::test::waitForStep(QStringLiteral("the item at rest"), [&] {
        if (!target)
            return true;
        const QPointF now = screenPoint(item, QPointF(item->width() / 2, item->height() / 2)).value_or(QPoint(-1, -1));
        const bool still = now == last && item->opacity() == 1.0;
        before = last;
        last = now;
        QTest::qWait(150);
        return still;
    }, 20000);
    if (!steady && target)
        qWarning() << "journey:" << item << "did not come to rest: at" << before << "then" << last
                   << "opacity:" << item->opacity() << "visible:" << item->isVisible();
    return steady && target;
}

QQuickItem* JourneyApp::inputField() const
{
    return findItem(QStringLiteral("inputField"));
}

const QAbstractItemModel* JourneyApp::chatModel() const
{
    QQuickItem* list = findItemWhere([](QQuickItem* item) { return item->property("messageModel").value<QObject*>(); });
    return list ? qobject_cast<QAbstractItemModel*>(list->property("messageModel").value<QObject*>()) : nullptr;
}

QStringList JourneyApp::chatRows() const
{
    const QAbstractItemModel* model = chatModel();
    if (!model)
        return {};
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        const QVariantMap bubble = model->data(index, roleOf(model, "bubble")).toMap();
        QString line;
        if (model->data(index, roleOf(model, "kind")).toString() == QLatin1String("compactedTools"))
            line = QStringLiteral("tools") + toolsOf(model->data(index, roleOf(model, "toolGroup")).toMap());
        else
            line = bubble.value(QStringLiteral("role")).toString() + QStringLiteral(" [")
                + bubble.value(QStringLiteral("status")).toString() + QStringLiteral("]: ")
                + bubble.value(QStringLiteral("text")).toString()
                + toolsOf(bubble.value(QStringLiteral("toolGroup")).toMap());
        rows.append(line);
    }
    return rows;
}

QStringList JourneyApp::toolOutputs() const
{
    const QAbstractItemModel* model = chatModel();
    if (!model)
        return {};
    QStringList outputs;
    for (int row = 0; row < model->rowCount(); ++row) { // oldest first, as the thread reads
        const QModelIndex index = model->index(row, 0);
        QVariantMap group = model->data(index, roleOf(model, "toolGroup")).toMap();
        if (group.isEmpty())
            group = model->data(index, roleOf(model, "bubble")).toMap().value(QStringLiteral("toolGroup")).toMap();
        for (const QVariant& call : group.value(QStringLiteral("completed")).toList()) {
            const QVariantMap shown = call.toMap();
            outputs << shown.value(QStringLiteral("toolName")).toString() + QStringLiteral(": ")
                    + shown.value(QStringLiteral("output")).toString();
        }
    }
    return outputs;
}

QList<std::shared_ptr<PersistedSession>> JourneyApp::storedThreads() const
{
    ModelContext* context = m_app && m_app->store() ? &m_app->store()->mainContext() : nullptr;
    if (!context)
        return {};
    auto found = context->fetch<PersistedSession>(FetchDescriptor{Predicate::equals("isArchived", false), {}, {}});
    return found ? found.value() : QList<std::shared_ptr<PersistedSession>>{};
}

QStringList JourneyApp::storedThread() const
{
    const auto sessions = storedThreads();
    if (sessions.size() != 1)
        return {QStringLiteral("%1 live threads").arg(sessions.size())};
    QStringList lines{QStringLiteral("thread of %1 in %2").arg(sessions.constFirst()->agentId().value_or(QString()), sessions.constFirst()->projectPath())};
    for (const RichMessage& message : ThreadStore(&m_app->store()->mainContext()).latestMessages(sessions.constFirst()->id()))
        lines << storedLine(message);
    return lines;
}

int JourneyApp::storedThreadCount() const
{
    return int(storedThreads().size());
}

QStringList JourneyApp::archivedChats() const
{
    QObject* sidebar = nullptr;
    findItemWhere([&](QQuickItem* item) {
        QObject* candidate = item->property("sidebar").value<QObject*>();
        if (candidate && candidate->property("archivedChats").value<QObject*>())
            sidebar = candidate;
        return sidebar != nullptr;
    });
    const auto* model = sidebar ? qobject_cast<QAbstractItemModel*>(sidebar->property("archivedChats").value<QObject*>()) : nullptr;
    if (!model)
        return {};
    QStringList titles;
    for (int row = 0; row < model->rowCount(); ++row)
        titles << model->data(model->index(row, 0), roleOf(model, "title")).toString();
    return titles;
}

QStringList JourneyApp::sidebarAgents() const
{
    QStringList names;
    for (QQuickItem* item : findItemsWhere([](QQuickItem* item) { return item->property("mainButton").value<QObject*>(); })) {
        if (auto* row = item->property("row").value<QObject*>())
            names << row->property("name").toString();
    }
    return names;
}

QStringList JourneyApp::sidebarDepartments() const
{
    QStringList headers;
    for (QQuickItem* item : findItemsWhere([](QQuickItem* item) {
             return item->property("agents").isValid() && item->property("header").isValid();
         }))
        headers << item->property("header").toString();
    return headers;
}

QStringList JourneyApp::overviewRows() const
{
    QQuickItem* overview = findItem(QStringLiteral("organizationSectionContent"));
    QList<QQuickItem*> rows;
    if (overview)
        collect(overview, [](QQuickItem* item) { return item->property("overview").isValid() && item->property("row").isValid(); }, rows);
    QStringList titles;
    for (QQuickItem* item : rows) {
        const QVariant row = item->property("row");
        QObject* object = row.value<QObject*>();
        const auto field = [&](const char* name) {
            return (object ? object->property(name) : row.toMap().value(QLatin1String(name))).toString();
        };
        const QString count = field("count");
        titles << (count.toInt() < 0 ? field("title") : field("title") + u' ' + count); // -1: no count shown
    }
    return titles;
}

QQuickItem* JourneyApp::agentButton(const QString& name) const
{
    QQuickItem* row = findItemWhere([&](QQuickItem* item) {
        auto* model = item->property("row").value<QObject*>();
        return item->property("mainButton").value<QObject*>() && model && model->property("name").toString() == name;
    });
    return row ? row->property("mainButton").value<QQuickItem*>() : nullptr;
}

bool JourneyApp::openAgent(const QString& name)
{
    QQuickItem* button = nullptr;
    if (!test::waitForStep(QStringLiteral("agent %1 in the sidebar").arg(name), [&] { return (button = agentButton(name)) != nullptr; }, 60000))
        return false;
    // One click, as a person gives it, once the row stands still; the chat
    // then shows the agent's thread.
    waitUntilSteady(button);
    if (!click(button))
        return false;
    const auto selected = [&] {
        QQuickItem* row = findItemWhere([&](QQuickItem* item) { return item->property("mainButton").value<QQuickItem*>() == button; });
        auto* model = row ? row->property("row").value<QObject*>() : nullptr;
        return model && model->property("isSelected").toBool();
    };
    const bool opened = test::waitForStep(QStringLiteral("agent %1's thread in the chat").arg(name), [&] { return selected() && !chatRows().isEmpty() && inputField(); }, 15000);
    if (!opened)
        qWarning() << "journey: agent" << name << "visible:" << button->isVisible() << "size:" << button->size()
                   << "at" << button->mapToScene(QPointF(0, 0)) << "window height:" << (button->window() ? button->window()->height() : -1);
    return opened;
}

bool JourneyApp::clickAndWait(QQuickItem* item, const std::function<bool()>& done) const
{
    // A click that worked can take the item away with its window.
    const QPointer<QQuickItem> target(item);
    // An item that never comes to rest is clicked where it is, as a user would.
    waitUntilSteady(target);
    if (!target)
        return done();
    // One click: a press that missed the item, or one the item did nothing
    // with, is the fault the journey is there to show.
    if (!click(target))
        return false;
    if (test::waitForStep(QStringLiteral("what a click does"), done, 30000))
        return true;
    if (target) {
        qWarning() << "journey: a click on" << target << "at" << target->mapToScene(QPointF(target->width() / 2, target->height() / 2))
                   << "reached it and did nothing; its window:";
        xdotool({QStringLiteral("getwindowgeometry"), QString::number(target->window()->winId())});
    }
    return false;
}

bool JourneyApp::focusByClick(QQuickItem* item) const
{
    const QPointer<QQuickItem> field(item);
    if (clickAndWait(item, [&] { return field && field->hasActiveFocus(); }))
        return true;
    if (field)
        qWarning() << "journey: no focus after a click at" << field->mapToScene(QPointF(field->width() / 2, field->height() / 2))
                   << "in a window of" << field->window()->size() << "active:" << field->window()->isActive();
    return false;
}

bool JourneyApp::sendAndWait(const QString& text)
{
    QQuickItem* field = inputField();
    if (!field)
        return false;
    const qsizetype before = chatRows().size();
    if (!focusByClick(field))
        return false;
    type(text);
    if (!test::waitForStep(QStringLiteral("typed text in the input"), [&] { return field->property("text").toString() == text; }, 10000)) {
        qWarning() << "journey: typed" << text << "; the input shows" << field->property("text");
        return false;
    }
    press(QStringLiteral("Return"));
    // The message and at least one answer, and the agent idle again.
    ChatViewModel* chat = m_app->chat();
    const auto answered = [&] { return !chat->isProcessing() && chatRows().size() >= before + 2; };
    if (!test::waitForStep(QStringLiteral("answer to the message sent"), answered, 180000)) {
        qWarning() << "journey: no answer to" << text << "; the input shows" << field->property("text")
                   << "focused:" << field->hasActiveFocus() << "processing:" << chat->isProcessing();
        return false;
    }
    // What a finished turn still brings in: its answer's end, and its message shown sent once
    // the tool is done with it (a Codex exec's, once the exec has ended).
    const auto settled = [&] {
        const QStringList rows = chatRows().mid(before);
        return answered() && std::none_of(rows.cbegin(), rows.cend(), [](const QString& row) {
            return row.startsWith(QLatin1String("user [sending]: ")) || row.contains(QLatin1String(" [streaming]: "));
        });
    };
    if (!test::waitForStep(QStringLiteral("the answered turn's rows settled"), settled, 60000)) {
        qWarning() << "journey: the turn of" << text << "did not settle:" << chatRows().mid(before);
        return false;
    }
    return true;
}

QStringList JourneyApp::archivedUserMessages() const
{
    ModelContext* context = m_app && m_app->store() ? &m_app->store()->mainContext() : nullptr;
    if (!context)
        return {};
    auto found = context->fetch<PersistedSession>(FetchDescriptor{Predicate::equals("isArchived", true), {}, {}});
    QStringList threads;
    for (const auto& session : found ? found.value() : QList<std::shared_ptr<PersistedSession>>{}) {
        QStringList said;
        for (const RichMessage& message : ThreadStore(context).latestMessages(session->id()))
            if (message.role == MessageRole::user)
                said << message.textContent();
        threads << said.join(QStringLiteral(" | "));
    }
    threads.sort();
    return threads;
}

} // namespace velmo::journey
