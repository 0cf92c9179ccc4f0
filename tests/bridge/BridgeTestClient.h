#pragma once
// A WebSocket client of the bridge for tests: connects to [::1]:port with or
// without the token and collects the replies it receives.
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWebSocket>

namespace velmo::test {

class BridgeTestClient : public QObject {
    Q_OBJECT
public:
    QWebSocket socket;
    QList<QJsonObject> replies;
    bool everConnected = false;

    BridgeTestClient()
    {
        connect(&socket, &QWebSocket::textMessageReceived, this,
                [this](const QString& text) { replies.append(QJsonDocument::fromJson(text.toUtf8()).object()); });
        connect(&socket, &QWebSocket::connected, this, [this] { everConnected = true; });
    }

    // Opens a connection; `token` empty sends no token header.
    bool open(const QString& host, quint16 port, const QByteArray& token, const QByteArray& origin = {})
    {
        QNetworkRequest request(QUrl(QStringLiteral("ws://%1:%2/").arg(host).arg(port)));
        if (!token.isEmpty())
            request.setRawHeader("X-Velmo-Token", token);
        if (!origin.isEmpty())
            request.setRawHeader("Origin", origin);
        QSignalSpy done(&socket, &QWebSocket::stateChanged);
        socket.open(request);
        for (int i = 0; i < 50 && socket.state() != QAbstractSocket::ConnectedState
                        && socket.state() != QAbstractSocket::UnconnectedState; ++i)
            QTest::qWait(20);
        QTest::qWait(20);
        return socket.state() == QAbstractSocket::ConnectedState;
    }

    void send(const QByteArray& json) { socket.sendTextMessage(QString::fromUtf8(json)); }

    bool waitForReplies(int count, int timeoutMs = 5000)
    {
        return QTest::qWaitFor([&] { return replies.size() >= count; }, timeoutMs);
    }
};

} // namespace velmo::test
