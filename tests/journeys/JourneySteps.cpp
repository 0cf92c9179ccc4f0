#include "JourneySteps.h"
#include "UserInput.h"

#include "app/AppComposition.h"
#include "app/environment/AppDelegate.h"
#include "chat/ChatViewModel.h"
#include "support/TestEnvironment.h"
#include "support/TestWatchdog.h"
#include "support/TestFiles.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QMenu>
#include <QPointer>
#include <QQmlProperty>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

#include <memory>

namespace velmo::journey {

QJsonObject setUpFor(const QString& provider)
{
    return QJsonObject{{"isClaudeSetupComplete", true}, {"selectedAIProvider", provider}, {"autoReclaimPorts", false},
        {"panelLayout", "fullHeight"}};
}

QByteArray shown(const QStringList& rows)
{
    return ("\n  " + rows.join(QStringLiteral("\n  "))).toUtf8();
}

QStringList withoutBriefing(QStringList rows)
{
    static const QRegularExpression chunk(QStringLiteral("Chunk ID: \\w+"));
    static const QRegularExpression wallTime(QStringLiteral("Wall time: [0-9.]+ seconds"));
    for (QString& row : rows) {
        if (row.contains(QStringLiteral("Echo: # Identity")))
            row = row.left(row.indexOf(QStringLiteral("# Identity"))) + QStringLiteral("[briefing] ")
                + row.mid(row.lastIndexOf(u'\n') + 1);
        row.replace(chunk, QStringLiteral("Chunk ID: [id]")).replace(wallTime, QStringLiteral("Wall time: [t] seconds"));
    }
    return rows;
}


QStringList sortedStoredThread(const JourneyApp& app)
{
    QStringList stored = withoutBriefing(app.storedThread());
    stored.sort();
    return stored;
}

QStringList sorted(QStringList rows)
{
    rows.sort();
    return rows;
}

void restartAndOpen(JourneyApp& app, const QString& agent, const QStringList& expected)
{
    app.quit();
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QVERIFY(test::waitForStep(QStringLiteral("sidebar agents after a restart"), [&] { return !app.sidebarAgents().isEmpty(); }, 60000));
    QVERIFY(app.openAgent(agent));
    [[maybe_unused]] const bool restored = test::waitForStep(QStringLiteral("thread restored after a restart"), [&] { return withoutBriefing(app.chatRows()) == expected; }, 30000);
    COMPARE_ROWS(withoutBriefing(app.chatRows()), expected);
}

const QString kGreeting = QStringLiteral("assistant [completed]: Hello, I am **Assistant**. How can I help you today?");

void writeShopOrganization(const QString& organization, const char* agents)
{
    test::writeFile(organization + QStringLiteral("/_template.json"),
        R"({"id":"shop","version":"1","name":"Shop","description":"We sell.","icon":"cart","defaultAgentId":"sales/rex"})");
    test::writeFile(organization + QStringLiteral("/sales/_agents.md"), agents);
}

QString conversationOf(const QStringList& stored)
{
    QString conversation;
    for (const QString& line : stored.mid(1)) {
        const QString text = line.mid(line.indexOf(QStringLiteral("]: ")) + 3);
        conversation += (line.startsWith(QStringLiteral("user ")) ? QStringLiteral("User: ") : QStringLiteral("Assistant: "))
            + text + u'\n';
    }
    return conversation;
}

QByteArray echoesConversation(const QString& answer, const QString& conversation, const QString& request)
{
    const QString head = QStringLiteral("assistant [completed]: Echo: Previous conversation:\n") + conversation
        + QStringLiteral("\nCurrent request:\nUser: ");
    const QString tail = answer.mid(head.size());
    if (answer.startsWith(head) && tail.endsWith(request) && !tail.contains(QStringLiteral("Previous conversation:")))
        return {};
    qsizetype at = 0;
    while (at < answer.size() && at < head.size() && answer[at] == head[at])
        ++at;
    const qsizetype from = std::max<qsizetype>(at - 120, 0);
    return QStringLiteral("shown and expected part at %1 of %2 characters (request \"%3\"):\nshown: ...%4\nexpected: ...%5")
        .arg(at).arg(answer.size()).arg(request, answer.mid(from, 300), head.mid(from, 300)).toUtf8();
}

bool sendNow(JourneyApp& app, const QString& text)
{
    QQuickItem* field = app.inputField();
    if (!field || !app.focusByClick(field))
        return false;
    type(text);
    // Return sends what the input holds: typing that lost a key would send another message.
    if (!test::waitForStep(QStringLiteral("typed text in the input"),
            [&] { return field->property("text").toString() == text; }, 10000)) {
        qWarning() << "journey: typed" << text << "; the input shows" << field->property("text");
        return false;
    }
    press(QStringLiteral("Return"));
    return true;
}

bool triggerTrayEntry(AppDelegate& delegate, const QString& text)
{
    delegate.menuEntries();
    for (QAction* action : delegate.trayMenu()->actions()) {
        if (action->text() == text && action->isEnabled()) {
            action->trigger();
            return true;
        }
    }
    return false;
}

QQuickWindow* settingsWindow(const JourneyApp& app)
{
    for (QQuickWindow* window : app.shownWindows())
        if (window->title() == QLatin1String("Settings"))
            return window;
    return nullptr;
}

QQuickItem* chatListView(const JourneyApp& app)
{
    QQuickItem* view = app.findItemWhere([](QQuickItem* item) { return item->property("messageModel").value<QObject*>(); });
    return view ? view->property("listView").value<QQuickItem*>() : nullptr;
}

bool togglePanels(JourneyApp& app, bool show)
{
    press(QStringLiteral("ctrl+alt+space"));
    return test::waitForStep(QStringLiteral("panels toggled by the global key"), [&] { return show == (app.projectPanelModel() && chatListView(app)); }, 30000);
}

namespace {

// An animation, what holds it and, for a behaviour, the property it eases on
// which item: "QQuickNumberAnimation in QQuickBehavior on opacity of QQuickRow".
QString describedAnimation(const QObject* animation)
{
    const QObject* owner = animation->parent();
    QString text = QStringLiteral("%1 in %2").arg(QString::fromLatin1(animation->metaObject()->className()),
                                                 owner ? QString::fromLatin1(owner->metaObject()->className()) : QString());
    if (owner && owner->inherits("QQuickBehavior")) {
        const QQmlProperty eased = owner->property("targetProperty").value<QQmlProperty>();
        const QObject* item = eased.object() ? eased.object() : owner->parent();
        text += QStringLiteral(" on %1 of %2").arg(eased.name(),
                                                  item ? QString::fromLatin1(item->metaObject()->className()) : QString());
        if (item && item->parent())
            text += QStringLiteral(" in %1").arg(QString::fromLatin1(item->parent()->metaObject()->className()));
    }
    return text;
}

QStringList runningAnimations(QQuickWindow* window)
{
    QStringList running;
    const auto visit = [&](const auto& self, QObject* object) -> void {
        if (object->inherits("QQuickAbstractAnimation") && object->property("running").toBool())
            running << describedAnimation(object);
        for (QObject* child : object->children())
            self(self, child);
        // Items made by a component can hang from their visual parent alone.
        if (const auto* item = qobject_cast<QQuickItem*>(object))
            for (QQuickItem* child : item->childItems())
                if (child->parent() != object)
                    self(self, child);
    };
    visit(visit, window->contentItem());
    return running;
}

// The chat list's place, as "contentY/originY/contentHeight".
QString chatListPlace(const JourneyApp& app)
{
    const QQuickItem* list = chatListView(app);
    return list ? QStringLiteral("%1/%2/%3").arg(list->property("contentY").toReal()).arg(list->property("originY").toReal())
                      .arg(list->property("contentHeight").toReal())
                : QString();
}

} // namespace

QString framesAtRest(const JourneyApp& app)
{
    QTest::qWait(2000);
    struct Count {
        QHash<QQuickWindow*, int> frames;
        // Where the chat list was at each of the first frames: a list that still moves shows here.
        QStringList places;
    };
    // The render thread's frame signals come queued, and one posted before
    // the disconnect is still delivered after it: the count outlives this call.
    const auto count = std::make_shared<Count>();
    QList<QMetaObject::Connection> counting;
    for (QQuickWindow* window : app.shownWindows())
        counting << QObject::connect(window, &QQuickWindow::frameSwapped, window, [count, &app, window] {
            ++count->frames[window];
            if (count->places.size() < 8)
                count->places << chatListPlace(app);
        });
    QTest::qWait(3000);
    for (const QMetaObject::Connection& connection : std::as_const(counting))
        QObject::disconnect(connection);
    const QHash<QQuickWindow*, int> frames = count->frames;
    const QStringList places = count->places;
    for (auto drawn = frames.cbegin(); drawn != frames.cend(); ++drawn)
        if (drawn.value() >= 20)
            return QStringLiteral("a resting window (%1) drew %2 frames in 3 s; running animations: %3; the chat list at %4")
                .arg(drawn.key()->title(), QString::number(drawn.value()), runningAnimations(drawn.key()).join(u", "),
                    places.join(u", "));
    return {};
}

const QList<HotkeyAgent> kTwoAgents{
    {QStringLiteral("ctrl+1"), QStringLiteral("assistant [completed]: Hi! Tell me what you need and I will get the right people on it.")},
    {QStringLiteral("ctrl+2"), QStringLiteral("assistant [completed]: What are we trying to achieve this week?")}};

bool switchTo(JourneyApp& app, const HotkeyAgent& agent)
{
    const auto opened = [&] { return app.chatRows().value(0) == agent.greeting; };
    if (opened())
        return true;
    QQuickItem* field = app.inputField();
    if (!field || (!field->hasActiveFocus() && !app.focusByClick(field)))
        return false;
    // Pressed once: a press the app lost is a fault, never pressed again.
    press(agent.keys);
    if (test::waitForStep(QStringLiteral("agent's thread by its number key"), opened, 10000))
        return true;
    qWarning() << "journey:" << agent.keys << "in the input did not open its agent's thread; the chat shows"
               << app.chatRows().value(0);
    return false;
}

bool twoThreadsOfLongAnswers(JourneyApp& app, int answers)
{
    if (!app.openProjectWithTemplate(QStringLiteral("velmo-v1")))
        return false;
    for (const HotkeyAgent& agent : kTwoAgents) {
        if (!switchTo(app, agent))
            return false;
        for (int answer = 1; answer <= answers; ++answer)
            if (!app.sendAndWait(QStringLiteral("answer %1 [[markdown]]").arg(answer)))
                return false;
    }
    return true;
}

QStringList titlesOf(const QAbstractItemModel* model)
{
    QStringList titles;
    const int role = model ? model->roleNames().key("title", -1) : -1;
    for (int row = 0; model && row < model->rowCount(); ++row)
        titles << model->data(model->index(row, 0), role).toString();
    return titles;
}

QStringList recentThreads(const JourneyApp& app)
{
    QObject* sidebar = nullptr;
    app.findItemWhere([&](QQuickItem* item) {
        QObject* candidate = item->property("sidebar").value<QObject*>();
        if (candidate && candidate->property("recentThreads").value<QObject*>())
            sidebar = candidate;
        return sidebar != nullptr;
    });
    return titlesOf(sidebar ? qobject_cast<QAbstractItemModel*>(sidebar->property("recentThreads").value<QObject*>()) : nullptr);
}

void resumeTheNewestArchivedChat(JourneyApp& app)
{
    QVERIFY(app.focusByClick(app.inputField()));
    type(QStringLiteral("/resume"));
    VELMO_TRY_COMPARE_STEP(app.inputField()->property("text").toString(), QStringLiteral("/resume"), 15000);
    press(QStringLiteral("Return"));
    VELMO_TRY_VERIFY_STEP(app.app().chat()->showResumeSessionPicker(), 15000);
    press(QStringLiteral("Return"));
}

QStringList resumeOffers(JourneyApp& app)
{
    QQuickItem* field = nullptr;
    if (!test::waitForStep(QStringLiteral("chat input shown"), [&] { return (field = app.inputField()) != nullptr; }, 30000) || !app.focusByClick(field))
        return {QStringLiteral("no input")};
    type(QStringLiteral("/resume"));
    if (!test::waitForStep(QStringLiteral("/resume typed in the input"), [&] { return app.inputField()->property("text").toString() == QStringLiteral("/resume"); }, 5000))
        return {QStringLiteral("not typed")};
    press(QStringLiteral("Return"));
    QQuickItem* picker = app.waitForItem(QStringLiteral("resumePicker"), 15000);
    if (!picker)
        return {QStringLiteral("no picker")};
    QTest::qWait(300); // the rows come with the picker
    const QStringList offers = titlesOf(qobject_cast<QAbstractItemModel*>(picker->property("model").value<QObject*>()));
    // Escape closes the picker: one left open takes the next input.
    const QPointer<QQuickItem> shownPicker(picker);
    press(QStringLiteral("Escape"));
    if (!test::waitForStep(QStringLiteral("resume picker closed by Escape"),
            [&] { return !shownPicker || !shownPicker->isVisible(); }, 10000))
        return {QStringLiteral("picker still open after Escape")};
    return offers;
}

bool chooseTheEmptyFolder(JourneyApp& app, QObject* model)
{
    QMetaObject::invokeMethod(model, "chooseFolder", Q_ARG(QUrl, QUrl::fromLocalFile(app.projectFolder())));
    return test::waitForStep(QStringLiteral("empty folder chosen"), [&] { return model->property("hasProjectFolder").toBool(); }, 30000)
        && test::waitForStep(QStringLiteral("the folder's Assistant in the sidebar"), [&] { return app.sidebarAgents() == QStringList{QStringLiteral("Assistant")}; }, 60000);
}

QObject* assistantOfTheEmptyFolder(JourneyApp& app)
{
    QObject* model = nullptr;
    if (!app.start() || !test::waitForStep(QStringLiteral("project panel shown"), [&] { return (model = app.projectPanelModel()) != nullptr; }, 60000))
        return nullptr;
    if (!chooseTheEmptyFolder(app, model) || !app.openAgent(QStringLiteral("Assistant")))
        return nullptr;
    return model;
}

bool applyTemplate(QObject* model, const QString& templateId)
{
    QMetaObject::invokeMethod(model, "openTemplateSelector");
    QTest::qWait(200);
    bool applied = false;
    QMetaObject::invokeMethod(model, "applyTemplate", Q_RETURN_ARG(bool, applied), Q_ARG(QString, templateId));
    return applied && test::waitForStep(QStringLiteral("template's organization laid out"), [&] { return model->property("hasOrganization").toBool(); }, 30000);
}

void JourneySuite::init()
{
    m_log.emplace();
    m_report.emplace(QStringLiteral("the app's debug and info lines"), [log = &*m_log] {
        return log->keptLines().join(u'\n').toUtf8();
    });
}

void JourneySuite::cleanup()
{
    test::printFailureReport();
    m_report.reset();
    m_log.reset();
}

void prepareJourneyProcess()
{
    // The second process of a journey shares the first one's home.
    if (!qEnvironmentVariableIsSet(kSignalledPart))
        test::isolateHome();
    QApplication::setOrganizationName(QStringLiteral("Velmo"));
    QApplication::setOrganizationDomain(QStringLiteral("velmo.org"));
    QApplication::setApplicationName(QStringLiteral("Velmo"));
    QApplication::setApplicationVersion(QStringLiteral(VELMO_VERSION));
    AppComposition::prepareProcess();
}

void prepareJourneyApplication(QApplication& application)
{
    AppComposition::prepareApplication(application);
}

ArchivedChatsOpened openArchivedChats(JourneyApp& app, const QString& shown)
{
    ArchivedChatsOpened opened;
    QQuickItem* header = app.waitForItem(QStringLiteral("archivedChatsHeader"));
    for (opened.area = header; opened.area && !opened.area->inherits("QQuickFlickable");)
        opened.area = opened.area->parentItem();
    if (!header || !opened.area) {
        qWarning() << "journey: no Archived Chats header in a scrolling sidebar";
        return opened;
    }
    if (!wheel(opened.area, 20, -1, 15) || !app.waitUntilSteady(header) || !drawnInside(header, opened.area)) {
        qWarning() << "journey: the wheel did not bring the Archived Chats header into the sidebar";
        return opened;
    }
    QQuickItem* row = nullptr;
    if (app.clickAndWait(header, [&] { return (row = app.findItem(shown)) != nullptr; }))
        opened.row = row;
    return opened;
}

bool drawnInside(QQuickItem* item, QQuickItem* area)
{
    const QRectF where = item->mapRectToItem(area, QRectF(0, 0, item->width(), item->height()));
    return item->height() > 0 && where.top() >= 0 && where.bottom() <= area->height() + 0.5;
}

} // namespace velmo::journey
