#pragma once
// What the sidebar's Qt Quick tests reach as the `Fixture` singleton: a
// sidebar over a live session manager with a small organization, and one
// without a manager that counts its bootstraps.
#include "SidebarFixture.h"

#include <QObject>

namespace velmo::test {

// A recorder as the thread bar reads it.
class FakeRecorder : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRecording MEMBER isRecording NOTIFY changed)
    Q_PROPERTY(QString durationText MEMBER durationText NOTIFY changed)
    Q_PROPERTY(int stops MEMBER stops NOTIFY changed)
public:
    bool isRecording = false;
    QString durationText = QStringLiteral("0:00");
    int stops = 0;
    Q_INVOKABLE void requestStop()
    {
        ++stops;
        emit changed();
    }
    Q_INVOKABLE void setRecording(bool recording, const QString& duration)
    {
        isRecording = recording;
        durationText = duration;
        emit changed();
    }
signals:
    void changed();
};

class SidebarQuickFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* sidebar READ sidebar NOTIFY resetDone)
    Q_PROPERTY(QObject* emptySidebar READ emptySidebar NOTIFY resetDone)
    Q_PROPERTY(QObject* manager READ manager NOTIFY resetDone)
    Q_PROPERTY(int bootstrapStarts READ bootstrapStarts NOTIFY resetDone)
    Q_PROPERTY(int departmentCount READ departmentCount NOTIFY resetDone)
    Q_PROPERTY(QObject* recorder READ recorder CONSTANT)
public:
    QObject* sidebar() const { return m_fixture ? m_fixture->sidebar.get() : nullptr; }
    QObject* emptySidebar() const { return m_empty.get(); }
    QObject* manager() const { return m_fixture ? m_fixture->session.manager.get() : nullptr; }
    int bootstrapStarts() const { return m_bootstrapStarts; }
    QObject* recorder() { return &m_recorder; }
    int departmentCount() const
    {
        return m_fixture ? int(m_fixture->session.manager->organization()->departments.size()) : 0;
    }

    Q_INVOKABLE void reset()
    {
        m_fixture = std::make_unique<SidebarFixture>();
        m_empty = std::make_unique<OrchestratorSidebar>();
        m_bootstrapStarts = 0;
        m_empty->bootstrap().setStart([this] { ++m_bootstrapStarts; });
        emit resetDone();
    }
    // A conversation with Hana that the user closes as Ctrl+W closes it: archived.
    Q_INVOKABLE void closeAConversation(const QString& text)
    {
        AgentSessionManager& manager = *m_fixture->session.manager;
        manager.createStandbySession(*manager.agent(QStringLiteral("sales/hana")), true, true);
        manager.activeExecution()->appendMessage(RichMessage::userMessage(text, std::nullopt));
        manager.closeSelectedThread();
    }
    // Which department and row hold the agent, as [department, row].
    Q_INVOKABLE QVariantList placeOf(const QString& agentId) const
    {
        const auto departments = m_fixture->session.manager->organization()->departments;
        for (int d = 0; d < departments.size(); ++d)
            for (int a = 0; a < departments[d].agents.size(); ++a)
                if (departments[d].agents[a].id == agentId)
                    return {d, a};
        return {};
    }

signals:
    void resetDone();

private:
    std::unique_ptr<SidebarFixture> m_fixture;
    std::unique_ptr<OrchestratorSidebar> m_empty;
    int m_bootstrapStarts = 0;
    FakeRecorder m_recorder;
};

} // namespace velmo::test
