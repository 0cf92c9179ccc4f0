#pragma once
// One department agent in the sidebar: whether it is selected, working or
// active, its number hotkey and first-contact star, its open threads, and the
// row's actions (open its conversation, a new thread, the hotkey recording and
// the context menu). Bindings and first contact live in the session manager.
#include "organization/Agent.h"
#include "sidebar/SidebarServices.h"
#include "sidebar/ThreadListModel.h"

#include <QObject>
#include <QQmlEngine>

namespace velmo {

class AgentRowModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("rows come from the sidebar")
    Q_PROPERTY(QString agentId READ agentId CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(bool isSelected READ isSelected NOTIFY changed)
    Q_PROPERTY(bool isActive READ isActive NOTIFY changed)
    Q_PROPERTY(bool isWorking READ isWorking NOTIFY changed)
    Q_PROPERTY(bool isFirstContact READ isFirstContact NOTIFY changed)
    Q_PROPERTY(QString hotkeyNumber READ hotkeyNumber NOTIFY changed)
    Q_PROPERTY(QString hotkeyBadge READ hotkeyBadge NOTIFY changed)
    Q_PROPERTY(bool isRecordingHotkey READ isRecordingHotkey NOTIFY recordingChanged)
    // The status mark: "spinner" while a thread works, "active" for the chat's agent, else "none".
    Q_PROPERTY(QString statusMark READ statusMark NOTIFY changed)
    Q_PROPERTY(QString firstContactActionText READ firstContactActionText NOTIFY changed)
    Q_PROPERTY(QString firstContactActionIcon READ firstContactActionIcon NOTIFY changed)
    Q_PROPERTY(QString hotkeyActionText READ hotkeyActionText NOTIFY changed)
    Q_PROPERTY(QString hotkeyActionIcon READ hotkeyActionIcon NOTIFY changed)
    Q_PROPERTY(velmo::ThreadListModel* threads READ threads CONSTANT)
public:
    AgentRowModel(Agent agent, const SidebarServices* services, QObject* parent = nullptr);

    const Agent& agent() const { return m_agent; }
    QString agentId() const { return m_agent.id; }
    QString name() const { return m_agent.name; }
    bool isSelected() const;
    bool isActive() const;
    bool isWorking() const;
    bool isFirstContact() const;
    QString hotkeyNumber() const;
    QString hotkeyBadge() const;
    bool isRecordingHotkey() const { return m_isRecordingHotkey; }
    QString statusMark() const;
    QString firstContactActionText() const;
    QString firstContactActionIcon() const;
    QString hotkeyActionText() const;
    QString hotkeyActionIcon() const;
    ThreadListModel* threads() { return &m_threads; }

    // Takes the session manager's state again.
    void refresh();

    // The main button: the agent's first manual thread, else a new one with its greeting.
    Q_INVOKABLE void open();
    // "+": always a new thread with the greeting, selected; the active agent stays.
    Q_INVOKABLE void newThread();
    // The context menu's first item: set or remove the first contact.
    Q_INVOKABLE void toggleFirstContact();
    // The context menu's last item: remove the hotkey, or start recording one.
    Q_INVOKABLE void hotkeyAction();
    Q_INVOKABLE void stopRecordingHotkey();
    // A key press while recording: digits bind, Escape ends; true when handled.
    Q_INVOKABLE bool recordKey(int key, const QString& text);

signals:
    void changed();
    void recordingChanged();

private:
    void setRecording(bool recording);

    Agent m_agent;
    const SidebarServices* m_services;
    ThreadListModel m_threads;
    bool m_isRecordingHotkey = false;
};

} // namespace velmo
