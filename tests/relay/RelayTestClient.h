#pragma once
// A phone on the loopback: a real QWebSocket speaking the relay protocol.
// Responses are collected by id, notifications in arrival order.
#include "PhoneKey.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>

namespace velmo::test {

class RelayTestClient : public QObject {
public:
    explicit RelayTestClient(const QString& origin = {}) : socket(origin)
    {
        connect(&socket, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
            const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
            if (object.contains("id"))
                responses.insert(object.value("id").toString(), object);
            else
                notifications.append(object);
        });
        connect(&socket, &QWebSocket::disconnected, this, [this] { closeCode = socket.closeCode(); closed = true; });
    }

    bool open(quint16 port)
    {
        socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(port)));
        return QTest::qWaitFor([this] { return socket.state() == QAbstractSocket::ConnectedState || closed; }, 5000)
            && socket.state() == QAbstractSocket::ConnectedState;
    }

    void send(const QString& method, const QJsonObject& params, const QString& id)
    {
        QJsonObject request{{"jsonrpc", "2.0"}, {"method", method}, {"id", id}};
        if (!params.isEmpty())
            request.insert("params", params);
        socket.sendTextMessage(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
    }

    // Sends and waits for the answer; an empty object when none came.
    QJsonObject call(const QString& method, const QJsonObject& params = {}, int timeoutMs = 5000)
    {
        const QString id = QString::number(++m_nextId);
        send(method, params, id);
        return waitFor(id, timeoutMs);
    }

    QJsonObject waitFor(const QString& id, int timeoutMs = 5000)
    {
        QTest::qWaitFor([&] { return responses.contains(id) || closed; }, timeoutMs);
        return responses.value(id);
    }

    // Handshake and verify with this phone's key; the verify answer.
    QJsonObject pair(const QString& token, const QString& deviceId, const PhoneKey& key, const PhoneKey* signer = nullptr)
    {
        const QJsonObject hello = call("auth.handshake", {{"token", token}, {"deviceId", deviceId}, {"publicKey", key.publicKeyBase64()}});
        const QString challenge = hello.value("result").toObject().value("challenge").toString();
        return call("auth.verify", {{"deviceId", deviceId}, {"challenge", challenge}, {"signature", (signer ? signer : &key)->sign(challenge)}});
    }

    bool waitClosed(int timeoutMs = 5000)
    {
        return QTest::qWaitFor([this] { return closed; }, timeoutMs);
    }

    QList<QJsonObject> notificationsNamed(const QString& method) const
    {
        QList<QJsonObject> list;
        for (const QJsonObject& n : notifications)
            if (n.value("method").toString() == method)
                list.append(n);
        return list;
    }

    QWebSocket socket;
    QHash<QString, QJsonObject> responses;
    QList<QJsonObject> notifications;
    bool closed = false;
    QWebSocketProtocol::CloseCode closeCode = QWebSocketProtocol::CloseCodeNormal;

private:
    int m_nextId = 0;
};

inline int errorCode(const QJsonObject& response)
{
    return response.value("error").toObject().value("code").toInt();
}

inline QString errorMessage(const QJsonObject& response)
{
    return response.value("error").toObject().value("message").toString();
}

} // namespace velmo::test
