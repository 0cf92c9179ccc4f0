#pragma once
// One relay with its handler, stand-in application links and a phone key: a
// test pairs a phone (RelayTestClient) with it over the loopback and drives
// the application's threads, fake or real (FakeRelayLinks::realSessions).
#include "FakeRelayLinks.h"
#include "PhoneKey.h"
#include "RelayTestClient.h"
#include "core/SettingsStore.h"
#include "relay/DeviceAllowlist.h"
#include "relay/MobileRelayHandler.h"
#include "relay/MobileRelayServer.h"

#include <QHostAddress>
#include <QTemporaryDir>
#include <QTimer>

namespace velmo::test {

inline Agent makeAgent(const QString& id, const QString& name)
{
    Agent agent;
    agent.id = id;
    agent.name = name;
    agent.departmentId = QStringLiteral("ops");
    return agent;
}

// The relay, its handler over the links, and the approver the test answers.
struct RelayRig {
    RelayRig()
        : settings(dir.filePath("settings.json")), allowlist(settings),
          handler(&links, &allowlist), server()
    {
        allowlist.load();
        handler.setConnectionToken(server.connectionToken());
        handler.setApprover([this](const DeviceApprovalRequest& request, std::function<void(bool)> answer) {
            prompts.append(request);
            auto* poll = new QTimer(&handler);
            QObject::connect(poll, &QTimer::timeout, poll, [this, poll, answer] {
                if (!decision)
                    return;
                poll->deleteLater();
                answer(*decision);
                ++answered;
            });
            poll->start(10);
        });
        server.setHandler(&handler);
        server.setListenAddress(QHostAddress::LocalHost);
        server.setListenPort(0);
        server.start(false);
        Department ops;
        ops.id = QStringLiteral("ops");
        ops.name = QStringLiteral("Operations");
        ops.agents = {makeAgent("ops/ann", "Ann"), makeAgent("ops/bob", "Bob")};
        Template organization;
        organization.departments = {ops};
        links.fakeSessions.m_organization = organization;
    }

    QJsonObject pairApproved(RelayTestClient& client, const QString& deviceId = QStringLiteral("PHONE-1"))
    {
        decision = true;
        return client.pair(server.connectionToken(), deviceId, key);
    }

    // Handshake, then auth.verify under `verifyId` without waiting for its answer; the challenge.
    QString startPairing(RelayTestClient& client, const QString& verifyId, const PhoneKey* presented = nullptr,
                         const QString& deviceId = QStringLiteral("PHONE-1"))
    {
        const PhoneKey& phoneKey = presented ? *presented : key;
        const QJsonObject hello = client.call("auth.handshake", {{"token", server.connectionToken()}, {"deviceId", deviceId},
                                                                {"publicKey", phoneKey.publicKeyBase64()}});
        const QString challenge = hello.value("result").toObject().value("challenge").toString();
        client.send("auth.verify", {{"deviceId", deviceId}, {"challenge", challenge}, {"signature", phoneKey.sign(challenge)}}, verifyId);
        return challenge;
    }

    QTemporaryDir dir;
    SettingsStore settings;
    DeviceAllowlist allowlist;
    FakeRelayLinks links;
    MobileRelayHandler handler;
    MobileRelayServer server;
    PhoneKey key;
    std::optional<bool> decision;
    QList<DeviceApprovalRequest> prompts;
    int answered = 0; // prompts the user has answered, their answers handled
};

} // namespace velmo::test
