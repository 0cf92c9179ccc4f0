#pragma once
// Answers every request of the phone from both transports: checks version,
// method, authentication and, on the cloud path, the request signature,
// freshness and replay; runs the method; follows one agent thread and pushes
// its changes to the phone. Main thread only.
//
// Connections are known by id: a UUID per local connection, "cloud-relay" for
// everything that comes through the cloud relay. Each authenticated
// connection is tied to the device that authenticated it, so a revoke cuts
// exactly that device's connections off.
#include "model/MessageContent.h"
#include "model/ProcessingStep.h"
#include "relay/DeviceAllowlist.h"
#include "relay/DeviceApprovalRequest.h"
#include "relay/FoldedLog.h"
#include "relay/MobileRPC.h"
#include "relay/MobileRelayLinks.h"
#include "relay/MobileRelayMethod.h"
#include "relay/ReplayCache.h"

#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>

namespace velmo {

class MobileRelayHandler : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kCloudConnectionId = "cloud-relay";
    static constexpr qint64 kChallengeLifetimeSeconds = 5 * 60;

    using Clock = std::function<QDateTime()>;
    // Asks the user without blocking; `answer` is called once, true when approved.
    using Approver = std::function<void(const DeviceApprovalRequest& request, std::function<void(bool)> answer)>;

    MobileRelayHandler(MobileRelayLinks* links, DeviceAllowlist* allowlist, QObject* parent = nullptr);
    ~MobileRelayHandler() override;

    void setConnectionToken(const std::optional<QString>& token) { m_connectionToken = token; }
    const std::optional<QString>& connectionToken() const { return m_connectionToken; }
    void setApprover(Approver approver) { m_approver = std::move(approver); }
    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setHostName(const QString& name) { m_hostName = name; }

    QCoro::Task<MobileRPCResponse> handleRequest(MobileRPCRequest request, QString connectionId);
    void connectionRemoved(const QString& connectionId);
    bool isAuthenticated(const QString& connectionId) const { return m_authenticated.contains(connectionId); }
    // The connection's auth.verify waits for the user (its prompt is open or queued).
    bool isAwaitingApproval(const QString& connectionId) const { return m_awaitingApproval.contains(connectionId); }
    // How many connection ids the handler holds any state for.
    int trackedConnectionCount() const;
    DeviceAllowlist* allowlist() const { return m_allowlist; }

    // Live updates.
    void attachMessageRelay();
    void broadcastThemeChanged(LayoutStyle style);
    void broadcastWorkspaceChanged();

signals:
    // A notification for every authenticated phone, on both transports.
    void notify(const velmo::MobileRPCNotification& notification);
    // The connection gave a wrong token in its handshake.
    void wrongToken(const QString& connectionId);
    // These connections lost their authentication (a revoke); transports close them.
    void connectionsRevoked(const QStringList& connectionIds);
    // The open prompt's answer no longer counts (its connection went): close it.
    void approvalWithdrawn();

private:
    struct PendingChallenge {
        QString deviceId;
        std::optional<QByteArray> publicKey; // new devices only
        QByteArray presentedKey;
        QString challenge;
        QDateTime issuedAt;
        std::optional<QString> deviceName;
    };

    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTimeUtc(); }
    std::optional<MobileRPCResponse> checkSignedRequest(const MobileRPCRequest& request);
    bool stillTrusted(const QString& connectionId);
    void authenticate(const QString& connectionId, const QString& deviceId);
    void onDeviceRevoked(const QString& deviceId);
    QCoro::Task<MobileRPCResponse> dispatch(MobileRelayMethod method, MobileRPCRequest request, QString connectionId);

    MobileRPCResponse handlePing(const MobileRPCRequest& request) const;
    MobileRPCResponse handleAuthHandshake(const MobileRPCRequest& request, const QString& connectionId);
    QCoro::Task<MobileRPCResponse> handleAuthVerify(MobileRPCRequest request, QString connectionId);
    QCoro::Task<bool> requestDeviceApproval(DeviceApprovalRequest request, QString connectionId, quint64 generation,
                                            QString challenge);
    bool stillPending(const QString& connectionId, quint64 generation, const QString& challenge) const;
    void withdrawApproval(const QString& connectionId);
    void forgetConnection(const QString& connectionId);

    MobileRPCResponse handleStateSync(const MobileRPCRequest& request);
    QCoro::Task<MobileRPCResponse> handleChatSendMessage(MobileRPCRequest request);
    QCoro::Task<MobileRPCResponse> handleChatAnswerQuestion(MobileRPCRequest request);
    // The open thread, in any workspace, whose pending question the tool call
    // asked, with the sessions that run it; the active workspace is looked at first.
    std::pair<RelaySessionLink*, RoutineExecution*> threadAsking(const QString& toolCallId);
    MobileRPCResponse handleChatHistory(const MobileRPCRequest& request);
    MobileRPCResponse handleAgentList(const MobileRPCRequest& request);
    QCoro::Task<MobileRPCResponse> handleAgentSwitch(MobileRPCRequest request);
    MobileRPCResponse handleSessionList(const MobileRPCRequest& request);
    MobileRPCResponse handleSessionSwitch(const MobileRPCRequest& request);
    QCoro::Task<MobileRPCResponse> handleProjectTree(MobileRPCRequest request);
    QCoro::Task<MobileRPCResponse> handleProjectReadFile(MobileRPCRequest request);
    MobileRPCResponse handleConnectionStatus(const MobileRPCRequest& request);
    MobileRPCResponse handleRoutineList(const MobileRPCRequest& request);
    QCoro::Task<MobileRPCResponse> handleRoutineExecute(MobileRPCRequest request);
    MobileRPCResponse handleWorkspaceList(const MobileRPCRequest& request);
    MobileRPCResponse handleWorkspaceSwitch(const MobileRPCRequest& request);
    MobileRPCResponse handleThemeSet(const MobileRPCRequest& request);

    void deliver(const QString& method, const QJsonObject& params);
    void broadcastActivity(RoutineExecution* thread);
    void relayNewMessages(RoutineExecution* thread);

    MobileRelayLinks* m_links;
    DeviceAllowlist* m_allowlist;
    std::optional<QString> m_connectionToken;
    Approver m_approver;
    Clock m_clock;
    QString m_hostName;

    // connection id -> the device it authenticated as
    QHash<QString, QString> m_authenticated;
    QHash<QString, PendingChallenge> m_pendingChallenges;
    // Drawn anew at a connection's first handshake and dropped at its removal,
    // so an approval that outlives its connection authenticates nothing.
    QHash<QString, quint64> m_generation;
    quint64 m_nextGeneration = 1;
    // connection id -> the auth.verify of it that waits for the user
    QHash<QString, quint64> m_awaitingApproval;
    // The prompt on screen: whose it is and where its answer goes.
    struct OpenApproval {
        quint64 ticket = 0;
        QString connectionId;
        std::shared_ptr<std::optional<bool>> answer;
    };
    std::optional<OpenApproval> m_openApproval;
    ReplayCache m_replay;
    // Warnings a stranger can repeat, each kind written once a period with a count.
    FoldedLog m_folded;

    // Live relay state.
    QPointer<RoutineExecution> m_listening;
    std::optional<QUuid> m_listeningExecutionId;
    QList<QMetaObject::Connection> m_threadConnections;
    std::optional<ProcessingStep> m_lastBroadcastedStep;
    QHash<QUuid, int> m_lastRelayedIndex;
    QHash<QUuid, QList<MessageContent>> m_pendingToolCallBlocks;
    QSet<QString> m_relayedQuestionIds;

signals:
    void approvalSlotFreed();
    void approvalAnswered(quint64 ticket, bool approved);

private:
    quint64 m_nextApprovalTicket = 1;
};

} // namespace velmo
