#pragma once
// The whole app as a user meets it, for the journeys: the same composition as
// the executable, on this process's private home, with the real `claude` and
// `codex` of tests/tools on PATH talking to the fake model server. It finds
// what the user sees (items by object name, the chat list's rows, the sidebar's
// agents) and what the store holds.
#include "agents/providers/FakeModelServer.h"
#include "shell/zen/ZenSite.h"

#include <QJsonObject>
#include <QQuickItem>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class QAbstractItemModel;

namespace velmo {
class AppComposition;
class PersistedSession;
class SingleInstance;
}

namespace velmo::journey {

class JourneyApp {
public:
    // `settings` are stored before the app first starts; the real tools are
    // signed in to the fake server and found on PATH.
    explicit JourneyApp(const QJsonObject& settings);
    ~JourneyApp();

    // Makes and starts the app; false (with the reason in failure()) when it could not,
    // or when a journey wrote a permission file of its own for the tools.
    bool start();
    // Quits as the app quits and ends every part; start() again is a restart.
    void quit();
    AppComposition& app() { return *m_app; }
    QString failure() const { return m_failure; }

    // A project folder made for the journey (canonical path).
    QString projectFolder() const { return m_projectFolder; }
    // Opens the folder as the folder chooser does, then lays the template's
    // organization into it as its card does.
    bool openProjectWithTemplate(const QString& templateId);
    // The start most journeys make: the app, its project with the minimal
    // template, and the Assistant's chat open; false with the step that failed.
    bool startWithAssistant();
    // The shown project panel's view model.
    QObject* projectPanelModel() const;

    // The app's shown windows, and the visible items in them.
    QList<QQuickWindow*> shownWindows() const;
    QQuickItem* findItem(const QString& objectName) const;
    QQuickItem* findItemWhere(const std::function<bool(QQuickItem*)>& test) const;
    QList<QQuickItem*> findItemsWhere(const std::function<bool(QQuickItem*)>& test) const;
    // Waits until the item stays where it is (no slide or fade is moving it).
    bool waitUntilSteady(QQuickItem* item) const;
    // Waits until findItem finds a visible item of that name.
    QQuickItem* waitForItem(const QString& objectName, int timeoutMs = 60000) const;

    // The chat panel's input field, and the list's rows in thread order, one
    // line each: "role [status]: text", with the tool calls of a row.
    QQuickItem* inputField() const;
    QStringList chatRows() const;
    // The completed tool rows of the chat list in thread order: "tool: output".
    QStringList toolOutputs() const;
    // The store's only live thread (its agent and folder first) and its messages, one line each.
    QStringList storedThread() const;
    int storedThreadCount() const;
    // The titles the sidebar's archived chats list.
    QStringList archivedChats() const;
    // What the user said in each archived thread of the store, one sorted line
    // per thread, the messages joined by " | ".
    QStringList archivedUserMessages() const;
    // The sidebar's agent rows by name, and one by its name.
    QStringList sidebarAgents() const;
    // The sidebar's department headers, and the project panel's overview rows ("title count").
    QStringList sidebarDepartments() const;
    QStringList overviewRows() const;
    QQuickItem* agentButton(const QString& name) const;

    // Clicks the agent once and waits until the chat shows its thread.
    bool openAgent(const QString& name);
    // Clicks the input, types the text, sends it with Return once the input
    // shows it, and waits until the turn is over: the message and an answer
    // shown, the agent idle.
    bool sendAndWait(const QString& text);
    // Clicks the item once, when it stays in place, and waits until `done`
    // holds; false when the press missed the item or did nothing.
    bool clickAndWait(QQuickItem* item, const std::function<bool()>& done) const;
    // Clicks the item once and waits until it has the keyboard focus.
    bool focusByClick(QQuickItem* item) const;

    test::FakeModelServer& server() { return m_server; }
    // Where zen mode plays from at the next start (a journey's loopback site).
    void setZenSite(const ZenSite& site) { m_zenSite = site; }

private:
    QList<std::shared_ptr<PersistedSession>> storedThreads() const;
    // The chat list's model, rows oldest first.
    const QAbstractItemModel* chatModel() const;

public:

private:
    void prepareTools();

    QTemporaryDir m_folders;
    QString m_projectFolder;
    test::FakeModelServer m_server;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<AppComposition> m_app;
    QString m_failure;
    ZenSite m_zenSite = ZenSite::standard();
};

} // namespace velmo::journey
