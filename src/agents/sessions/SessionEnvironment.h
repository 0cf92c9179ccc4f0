#pragma once
// What a session manager needs of the app environment: the selected agent
// tool and user mode, new agent services, the unread mark of background
// workspaces, the browser's tab retirement, the demo recording hooks and the
// end of each answered turn.
// The app environment implements it; DefaultSessionEnvironment stands in
// where there is none (tests, tools).
#include "agents/providers/AIServiceProtocol.h"
#include "agents/sessions/ThreadSaveAlert.h"
#include "model/AIProvider.h"
#include <QProcessEnvironment>
#include <memory>

namespace velmo {

class SessionEnvironment {
public:
    virtual ~SessionEnvironment() = default;
    virtual AIProvider selectedProvider() const = 0;
    // Admin mode lets agents work anywhere: every agent process gets all permissions.
    virtual bool isAdminMode() const = 0;
    virtual std::shared_ptr<AIServiceProtocol> makeAIService(AIProvider provider) = 0;
    virtual void markUnreadActivity(const QString& projectFolder) { Q_UNUSED(projectFolder); }
    virtual void retireBrowserTabs(const QString& threadId) { Q_UNUSED(threadId); }
    virtual void recordAIGenerating(const QString& agentId) { Q_UNUSED(agentId); }
    virtual void recordAIToolUse(const QString& agentId) { Q_UNUSED(agentId); }
    virtual void recordAIFinished() {}
    // An agent answered a turn to its end (not stopped by an error).
    virtual void agentTurnCompleted() {}
    // Where the session managers tell the user that conversations cannot be
    // written (one for the app, whatever the workspace); none: only logged.
    virtual ThreadSaveAlert* saveAlert() { return nullptr; }
};

// Claude or Codex services on the login environment (or a given one).
class DefaultSessionEnvironment : public SessionEnvironment {
public:
    explicit DefaultSessionEnvironment(AIProvider provider = AIProvider::claude, bool adminMode = false);
    AIProvider selectedProvider() const override { return m_provider; }
    bool isAdminMode() const override { return m_adminMode; }
    std::shared_ptr<AIServiceProtocol> makeAIService(AIProvider provider) override;
    void setProvider(AIProvider provider) { m_provider = provider; }
    // The environment the agent processes start from (tests put fake tools on PATH).
    void setProcessEnvironment(const QProcessEnvironment& environment) { m_processEnvironment = environment; }
    ThreadSaveAlert* saveAlert() override { return &m_saveAlert; }

private:
    ThreadSaveAlert m_saveAlert;
    AIProvider m_provider;
    bool m_adminMode;
    std::optional<QProcessEnvironment> m_processEnvironment;
};

} // namespace velmo
