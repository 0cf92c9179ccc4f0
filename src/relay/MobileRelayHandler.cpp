#include "relay/MobileRelayHandler.h"

#include "core/Log.h"
#include "relay/RelayCrypto.h"

#include <QSysInfo>
#include <qcoro/qcorosignal.h>

namespace velmo {
namespace {

const QString kCloudId = QString::fromLatin1(MobileRelayHandler::kCloudConnectionId);

MobileRPCResponse failure(const MobileRPCRequest& request, int code, const QString& message)
{
    return MobileRPCResponse::failure(request.id, code, message);
}

} // namespace

MobileRelayHandler::MobileRelayHandler(MobileRelayLinks* links, DeviceAllowlist* allowlist, QObject* parent)
    : QObject(parent), m_links(links), m_allowlist(allowlist), m_hostName(QSysInfo::machineHostName())
{
    connect(m_allowlist, &DeviceAllowlist::deviceRevoked, this, &MobileRelayHandler::onDeviceRevoked);
    if (m_links) {
        m_links->observeWorkspaceChanges(this, [this] {
            broadcastWorkspaceChanged();
            attachMessageRelay();
        });
        m_links->observeLayoutStyle(this, [this](LayoutStyle style) { broadcastThemeChanged(style); });
    }
}

MobileRelayHandler::~MobileRelayHandler()
{
    for (const auto& connection : std::as_const(m_threadConnections))
        disconnect(connection);
}

QCoro::Task<MobileRPCResponse> MobileRelayHandler::handleRequest(MobileRPCRequest request, QString connectionId)
{
    if (request.jsonrpc != QLatin1String("2.0"))
        co_return failure(request, RelayError::invalidRequest, QStringLiteral("Invalid JSON-RPC version"));
    const auto method = mobileRelayMethodFromRaw(request.method);
    if (!method)
        co_return failure(request, RelayError::methodNotFound, QStringLiteral("Unknown method: ") + request.method);
    if (!isUnauthenticatedMethod(*method) && !stillTrusted(connectionId))
        co_return failure(request, RelayError::authRequired, QStringLiteral("Authentication required"));
    if (connectionId == kCloudId && !isUnauthenticatedMethod(*method)) {
        if (auto refused = checkSignedRequest(request))
            co_return *refused;
    }
    logDebug(relay) << QStringLiteral("handler: handling RPC: ") + request.method;
    co_return co_await dispatch(*method, std::move(request), std::move(connectionId));
}

// A local connection is trusted while its device stays in the allow-list;
// the cloud path checks the signing device on every request instead.
bool MobileRelayHandler::stillTrusted(const QString& connectionId)
{
    const auto it = m_authenticated.constFind(connectionId);
    if (it == m_authenticated.constEnd())
        return false;
    if (connectionId == kCloudId || m_allowlist->contains(it.value()))
        return true;
    m_authenticated.remove(connectionId);
    return false;
}

std::optional<MobileRPCResponse> MobileRelayHandler::checkSignedRequest(const MobileRPCRequest& request)
{
    if (!request.sig || !request.ts || !request.deviceId) {
        logWarning(relay) << QStringLiteral("handler: cloud relay request missing signature fields");
        return failure(request, RelayError::signatureRefused, QStringLiteral("Missing message signature"));
    }
    const QDateTime at = now();
    const auto sentAt = parseRelayTimestamp(*request.ts);
    if (!sentAt || !isFreshTimestamp(*sentAt, at)) {
        logWarning(relay) << QStringLiteral("handler: cloud relay message timestamp expired or invalid");
        return failure(request, RelayError::signatureRefused, QStringLiteral("Message timestamp expired"));
    }
    const ApprovedDevice* device = m_allowlist->find(*request.deviceId);
    if (!device) {
        logWarning(relay) << QStringLiteral("handler: cloud relay signature from unknown device ") + idPrefix(*request.deviceId)
                + QStringLiteral("...");
        return failure(request, RelayError::deviceNotTrusted, QStringLiteral("Unknown device"));
    }
    const QString signedText = request.method + QLatin1Char('\n') + request.id + QLatin1Char('\n') + *request.ts;
    if (!ChallengeVerifier::verify(signedText, *request.sig, device->publicKey)) {
        logWarning(relay) << QStringLiteral("handler: invalid message signature from device ") + idPrefix(*request.deviceId)
                + QStringLiteral("...");
        return failure(request, RelayError::signatureRefused, QStringLiteral("Invalid message signature"));
    }
    if (!m_replay.admit(*request.deviceId, request.id, at)) {
        logWarning(relay) << QStringLiteral("handler: duplicate request ID rejected: ") + idPrefix(request.id) + QStringLiteral("...");
        return failure(request, RelayError::signatureRefused, QStringLiteral("Duplicate request"));
    }
    return std::nullopt;
}

QCoro::Task<MobileRPCResponse> MobileRelayHandler::dispatch(MobileRelayMethod method, MobileRPCRequest request, QString connectionId)
{
    switch (method) {
    case MobileRelayMethod::authHandshake: co_return handleAuthHandshake(request, connectionId);
    case MobileRelayMethod::authVerify: co_return co_await handleAuthVerify(std::move(request), std::move(connectionId));
    case MobileRelayMethod::stateSync: co_return handleStateSync(request);
    case MobileRelayMethod::chatSendMessage: co_return co_await handleChatSendMessage(std::move(request));
    case MobileRelayMethod::chatAnswerQuestion: co_return co_await handleChatAnswerQuestion(std::move(request));
    case MobileRelayMethod::chatHistory: co_return handleChatHistory(request);
    case MobileRelayMethod::agentList: co_return handleAgentList(request);
    case MobileRelayMethod::agentSwitch: co_return co_await handleAgentSwitch(std::move(request));
    case MobileRelayMethod::sessionList: co_return handleSessionList(request);
    case MobileRelayMethod::sessionSwitch: co_return handleSessionSwitch(request);
    case MobileRelayMethod::projectTree: co_return co_await handleProjectTree(std::move(request));
    case MobileRelayMethod::projectReadFile: co_return co_await handleProjectReadFile(std::move(request));
    case MobileRelayMethod::connectionPing: co_return handlePing(request);
    case MobileRelayMethod::connectionStatus: co_return handleConnectionStatus(request);
    case MobileRelayMethod::routineList: co_return handleRoutineList(request);
    case MobileRelayMethod::routineExecute: co_return co_await handleRoutineExecute(std::move(request));
    case MobileRelayMethod::workspaceList: co_return handleWorkspaceList(request);
    case MobileRelayMethod::workspaceSwitch: co_return handleWorkspaceSwitch(request);
    case MobileRelayMethod::themeSet: co_return handleThemeSet(request);
    default: break;
    }
    co_return failure(request, RelayError::invalidRequest, QStringLiteral("Method is server-to-client only"));
}

MobileRPCResponse MobileRelayHandler::handlePing(const MobileRPCRequest& request) const
{
    return MobileRPCResponse::success(request.id, {{QStringLiteral("pong"), true},
                                                   {QStringLiteral("timestamp"), now().toMSecsSinceEpoch()}});
}

MobileRPCResponse MobileRelayHandler::handleAuthHandshake(const MobileRPCRequest& request, const QString& connectionId)
{
    if (m_connectionToken && connectionId != kCloudId && request.stringParam(QStringLiteral("token")) != *m_connectionToken) {
        m_folded.warn(QStringLiteral("wrongToken"), QStringLiteral("handler: auth handshake rejected: invalid connection token"));
        emit wrongToken(connectionId);
        return failure(request, RelayError::invalidToken, QStringLiteral("Invalid connection token"));
    }
    const auto deviceId = request.stringParam(QStringLiteral("deviceId"));
    const auto keyText = request.stringParam(QStringLiteral("publicKey"));
    const auto key = keyText ? decodeStrictBase64(*keyText) : std::nullopt;
    if (!deviceId || !key) {
        logWarning(relay) << QStringLiteral("handler: auth handshake rejected: missing device identity (old client)");
        return failure(request, RelayError::deviceIdentityMissing, QStringLiteral("Device authentication required. Update Velmo Mobile."));
    }
    const bool known = m_allowlist->contains(*deviceId);
    const bool first = m_allowlist->devices().isEmpty();
    PendingChallenge pending{*deviceId, known ? std::nullopt : std::optional<QByteArray>(*key), *key, makeChallenge(), now(),
                             request.stringParam(QStringLiteral("deviceName"))};
    if (known)
        logInfo(relay) << QStringLiteral("handler: known device reconnecting \u2014 challenge issued to ") + idPrefix(*deviceId)
                + QStringLiteral("...");
    else
        logInfo(relay) << QStringLiteral("handler: device pending approval \u2014 challenge issued to ") + idPrefix(*deviceId)
                + QStringLiteral("... (first=%1)").arg(first ? QStringLiteral("true") : QStringLiteral("false"));
    const QString challenge = pending.challenge;
    m_pendingChallenges.insert(connectionId, std::move(pending));
    if (!m_generation.contains(connectionId))
        m_generation.insert(connectionId, m_nextGeneration++);
    // The new challenge voids the one whose approval may be on screen.
    withdrawApproval(connectionId);

    const auto project = m_links ? m_links->projectDirectory() : std::nullopt;
    QJsonObject result{
        {QStringLiteral("hostname"), m_hostName.isEmpty() ? QStringLiteral("Linux") : m_hostName},
        {QStringLiteral("version"), m_links ? m_links->appVersion() : QStringLiteral("1.0")},
        {QStringLiteral("workspaceName"), project ? QJsonValue(project->section(QLatin1Char('/'), -1, -1, QString::SectionSkipEmpty))
                                                  : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("role"), QStringLiteral("admin")},
        {QStringLiteral("protocolVersion"), QStringLiteral("1.1")},
        {QStringLiteral("challenge"), challenge},
        {QStringLiteral("deviceStatus"), known ? QStringLiteral("known") : first ? QStringLiteral("pending_first") : QStringLiteral("pending_approval")},
    };
    return MobileRPCResponse::success(request.id, result);
}

QCoro::Task<MobileRPCResponse> MobileRelayHandler::handleAuthVerify(MobileRPCRequest request, QString connectionId)
{
    const auto deviceId = request.stringParam(QStringLiteral("deviceId"));
    const auto challenge = request.stringParam(QStringLiteral("challenge"));
    const auto signature = request.stringParam(QStringLiteral("signature"));
    if (!deviceId || !challenge || !signature)
        co_return failure(request, RelayError::invalidParams, QStringLiteral("Missing deviceId, challenge, or signature"));
    const auto challengeFailed = failure(request, RelayError::challengeFailed, QStringLiteral("challenge_failed"));
    if (m_awaitingApproval.contains(connectionId)) {
        logWarning(relay) << QStringLiteral("handler: auth.verify refused: an approval is already pending for ") + idPrefix(connectionId);
        co_return challengeFailed;
    }

    const auto it = m_pendingChallenges.constFind(connectionId);
    if (it == m_pendingChallenges.constEnd() || it->challenge != *challenge || it->deviceId != *deviceId) {
        // Reached without the token: a stranger's repeats are folded.
        m_folded.warn(QStringLiteral("noChallenge"),
                      QStringLiteral("handler: auth.verify failed: no matching pending challenge for ") + idPrefix(connectionId));
        co_return challengeFailed;
    }
    const PendingChallenge pending = *it;
    if (pending.issuedAt.secsTo(now()) >= kChallengeLifetimeSeconds) {
        m_pendingChallenges.remove(connectionId);
        logWarning(relay) << QStringLiteral("handler: challenge expired for device ") + idPrefix(*deviceId) + QStringLiteral("...");
        co_return challengeFailed;
    }
    const ApprovedDevice* known = m_allowlist->find(*deviceId);
    if (!pending.publicKey && !known) {
        m_pendingChallenges.remove(connectionId);
        co_return challengeFailed;
    }
    // A known device signs with its stored key; a new key must be approved like a new device.
    const QByteArray key = pending.publicKey ? *pending.publicKey : known->publicKey;
    const bool verified = ChallengeVerifier::verify(*challenge, *signature, key);
    const bool rotated = !verified && !pending.publicKey && ChallengeVerifier::verify(*challenge, *signature, pending.presentedKey);
    if (verified && !pending.publicKey) {
        m_allowlist->updateLastSeen(*deviceId);
        authenticate(connectionId, *deviceId);
        m_pendingChallenges.remove(connectionId);
        logInfo(relay) << QStringLiteral("handler: device ") + idPrefix(*deviceId) + QStringLiteral("... re-authenticated");
        {
            const QJsonObject result{{QStringLiteral("verified"), true}, {QStringLiteral("deviceStatus"), QStringLiteral("approved")}};
            co_return MobileRPCResponse::success(request.id, result);
        }
    }
    if (!verified && !rotated) {
        m_pendingChallenges.remove(connectionId);
        logWarning(relay) << QStringLiteral("handler: signature verification failed for device ") + idPrefix(*deviceId) + QStringLiteral("...");
        co_return challengeFailed;
    }

    // The approval race: whatever happens to this connection while the prompt
    // is open (removed, a new handshake) makes the answer count for nothing.
    const quint64 generation = m_generation.value(connectionId);
    const QByteArray approvedKey = rotated ? pending.presentedKey : key;
    DeviceApprovalRequest prompt{pending.deviceName.value_or(QString()), idPrefix(*deviceId), keyFingerprint(approvedKey),
                                 connectionId == kCloudId ? QStringLiteral("Cloud relay") : QStringLiteral("Local network"),
                                 m_links && m_links->isAdminMode(), rotated ? keyFingerprint(known->publicKey) : QString()};
    const quint64 wait = m_nextGeneration++;
    m_awaitingApproval.insert(connectionId, wait);
    QPointer<MobileRelayHandler> self(this);
    const bool approved = co_await requestDeviceApproval(std::move(prompt), connectionId, generation, pending.challenge);
    if (!self)
        co_return challengeFailed;
    if (m_awaitingApproval.value(connectionId) == wait)
        m_awaitingApproval.remove(connectionId);
    if (!stillPending(connectionId, generation, pending.challenge)) {
        logWarning(relay) << QStringLiteral("handler: connection changed during approval of device ") + idPrefix(*deviceId)
                + QStringLiteral("... \u2014 nothing stored");
        co_return challengeFailed;
    }
    m_pendingChallenges.remove(connectionId);
    if (!approved) {
        logInfo(relay) << QStringLiteral("handler: user rejected device ") + idPrefix(*deviceId) + QStringLiteral("...");
        co_return failure(request, RelayError::deviceNotTrusted, QStringLiteral("device_rejected"));
    }
    // Kept with the name the prompt showed; a phone that sent none keeps the one it had.
    const std::optional<QString> name = pending.deviceName && !pending.deviceName->isEmpty() ? pending.deviceName : std::nullopt;
    m_allowlist->approve(*deviceId, approvedKey, name);
    authenticate(connectionId, *deviceId);
    if (rotated) {
        logInfo(relay) << QStringLiteral("handler: device ") + idPrefix(*deviceId) + QStringLiteral("... key rotated and re-authenticated");
        {
            const QJsonObject result{{QStringLiteral("verified"), true}, {QStringLiteral("deviceStatus"), QStringLiteral("key_rotated")}};
            co_return MobileRPCResponse::success(request.id, result);
        }
    }
    logInfo(relay) << QStringLiteral("handler: device ") + idPrefix(*deviceId) + QStringLiteral("... approved by user");
    {
        const QJsonObject result{{QStringLiteral("verified"), true}, {QStringLiteral("deviceStatus"), QStringLiteral("approved")}};
        co_return MobileRPCResponse::success(request.id, result);
    }
}

// One prompt at a time: a second phone waits for the first answer, and its
// prompt shows only if its challenge still stands by then.
QCoro::Task<bool> MobileRelayHandler::requestDeviceApproval(DeviceApprovalRequest request, QString connectionId, quint64 generation,
                                                            QString challenge)
{
    QPointer<MobileRelayHandler> self(this);
    while (m_openApproval) {
        co_await qCoro(this, &MobileRelayHandler::approvalSlotFreed);
        if (!self)
            co_return false;
    }
    if (!m_approver || !stillPending(connectionId, generation, challenge))
        co_return false;
    const quint64 ticket = m_nextApprovalTicket++;
    auto answer = std::make_shared<std::optional<bool>>();
    m_openApproval = OpenApproval{ticket, connectionId, answer};
    m_approver(request, [self, ticket, answer](bool approved) {
        if (answer->has_value())
            return; // answered once only
        *answer = approved;
        if (self)
            emit self->approvalAnswered(ticket, approved);
    });
    while (!answer->has_value()) {
        co_await qCoro(this, &MobileRelayHandler::approvalAnswered);
        if (!self)
            co_return false;
    }
    m_openApproval.reset();
    emit approvalSlotFreed();
    co_return **answer;
}

bool MobileRelayHandler::stillPending(const QString& connectionId, quint64 generation, const QString& challenge) const
{
    const auto current = m_pendingChallenges.constFind(connectionId);
    return m_generation.value(connectionId) == generation && current != m_pendingChallenges.constEnd()
        && current->challenge == challenge;
}

// The connection's approval no longer counts: its open prompt is answered
// "no" on the user's behalf and closed; a queued one will not show.
void MobileRelayHandler::withdrawApproval(const QString& connectionId)
{
    m_awaitingApproval.remove(connectionId);
    if (!m_openApproval || m_openApproval->connectionId != connectionId || m_openApproval->answer->has_value())
        return;
    const quint64 ticket = m_openApproval->ticket;
    *m_openApproval->answer = false;
    logInfo(relay) << QStringLiteral("handler: pairing prompt withdrawn: connection ") + idPrefix(connectionId) + QStringLiteral(" went");
    emit approvalWithdrawn();
    emit approvalAnswered(ticket, false);
}

void MobileRelayHandler::authenticate(const QString& connectionId, const QString& deviceId)
{
    m_authenticated.insert(connectionId, deviceId);
}

void MobileRelayHandler::connectionRemoved(const QString& connectionId)
{
    const bool signedIn = m_authenticated.remove(connectionId);
    forgetConnection(connectionId);
    // A line for each stranger's connection would let a peer that reconnects write the log.
    const QString line = QStringLiteral("handler: connection removed: ") + idPrefix(connectionId)
        + QStringLiteral(" (%1 authenticated)").arg(m_authenticated.size());
    if (signedIn)
        logInfo(relay) << line;
    else
        logDebug(relay) << line;
}

// Drops what the connection was in the middle of; its authentication is the caller's.
void MobileRelayHandler::forgetConnection(const QString& connectionId)
{
    m_pendingChallenges.remove(connectionId);
    m_generation.remove(connectionId);
    withdrawApproval(connectionId);
}

int MobileRelayHandler::trackedConnectionCount() const
{
    QSet<QString> ids;
    const auto addKeys = [&ids](const auto& hash) {
        for (auto it = hash.constBegin(); it != hash.constEnd(); ++it)
            ids.insert(it.key());
    };
    addKeys(m_authenticated);
    addKeys(m_pendingChallenges);
    addKeys(m_generation);
    addKeys(m_awaitingApproval);
    return int(ids.size());
}

void MobileRelayHandler::onDeviceRevoked(const QString& deviceId)
{
    QStringList cut;
    for (auto it = m_authenticated.begin(); it != m_authenticated.end();) {
        if (it.value() == deviceId) {
            cut.append(it.key());
            it = m_authenticated.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_pendingChallenges.begin(); it != m_pendingChallenges.end();) {
        if (it->deviceId == deviceId) {
            if (!cut.contains(it.key()))
                cut.append(it.key());
            it = m_pendingChallenges.erase(it);
        } else {
            ++it;
        }
    }
    for (const QString& id : std::as_const(cut))
        forgetConnection(id);
    if (!cut.isEmpty())
        emit connectionsRevoked(cut);
}

} // namespace velmo
