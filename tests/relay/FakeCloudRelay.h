#pragma once
// A cloud relay on the loopback for tests: accepts the desktop's socket,
// records every frame it sends and lets the test play the relay and the
// phone behind it (well-behaved or not). SilentRelay accepts the WebSocket
// upgrade and then never answers anything, pings included.
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

namespace velmo::test {

class FakeCloudRelay : public QObject {
public:
    FakeCloudRelay() : server(QStringLiteral("fake-relay"), QWebSocketServer::NonSecureMode)
    {
        connect(&server, &QWebSocketServer::newConnection, this, [this] {
            while (server.hasPendingConnections()) {
                QWebSocket* socket = server.nextPendingConnection();
                socket->setParent(this);
                desktop = socket;
                ++connections;
                paths.append(socket->requestUrl().path());
                connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString& text) {
                    if (socket == desktop)
                        frames.append(QJsonDocument::fromJson(text.toUtf8()).object());
                });
            }
        });
    }

    bool listen(quint16 port = 0) { return server.listen(QHostAddress::LocalHost, port); }
    void close() { server.close(); }
    quint16 port() const { return server.serverPort(); }
    QString url() const { return QStringLiteral("ws://127.0.0.1:%1").arg(port()); }

    void send(const QJsonObject& frame) { sendText(QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact))); }
    void sendText(const QString& text) { desktop->sendTextMessage(text); }
    void sendBinary(const QByteArray& bytes) { desktop->sendBinaryMessage(bytes); }
    // The phone's request as the relay forwards it.
    void forward(const QJsonObject& request, const QString& room)
    {
        send({{"type", "message"}, {"roomToken", room}, {"payload", request}});
    }

    QList<QJsonObject> framesOfType(const QString& type) const
    {
        QList<QJsonObject> list;
        for (const QJsonObject& frame : frames)
            if (frame.value("type").toString() == type)
                list.append(frame);
        return list;
    }
    bool waitForFrames(const QString& type, int count, int timeoutMs = 5000)
    {
        return QTest::qWaitFor([&] { return framesOfType(type).size() >= count; }, timeoutMs);
    }
    // The answer with this id, as it came back in a relay envelope.
    std::optional<QJsonObject> answer(const QString& id) const
    {
        for (const QJsonObject& frame : framesOfType("message")) {
            const QJsonObject payload = frame.value("payload").toObject();
            if (payload.value("id").toString() == id)
                return payload;
        }
        return std::nullopt;
    }
    QJsonObject waitForAnswer(const QString& id, int timeoutMs = 5000)
    {
        QTest::qWaitFor([&] { return answer(id).has_value(); }, timeoutMs);
        return answer(id).value_or(QJsonObject{});
    }
    // Ids of the answers in the order they arrived.
    QStringList answerOrder() const
    {
        QStringList ids;
        for (const QJsonObject& frame : framesOfType("message"))
            ids.append(frame.value("payload").toObject().value("id").toString());
        return ids;
    }

    QWebSocketServer server;
    QWebSocket* desktop = nullptr;
    QList<QJsonObject> frames;
    QStringList paths;
    int connections = 0;
};

class SilentRelay : public QObject {
public:
    SilentRelay()
    {
        server.listen(QHostAddress::LocalHost, 0);
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                ++connections;
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    if (socket->property("upgraded").toBool()) {
                        socket->readAll(); // frames and pings go unanswered
                        return;
                    }
                    if (!socket->canReadLine() || !socket->peek(8192).contains("\r\n\r\n"))
                        return;
                    QByteArray key;
                    for (const QByteArray& line : socket->readAll().split('\n'))
                        if (line.toLower().startsWith("sec-websocket-key:"))
                            key = line.mid(18).trimmed();
                    const QByteArray accept = QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11",
                                                                       QCryptographicHash::Sha1).toBase64();
                    socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                  "Sec-WebSocket-Accept: " + accept + "\r\n\r\n");
                    socket->setProperty("upgraded", true);
                });
            }
        });
    }
    QString url() const { return QStringLiteral("ws://127.0.0.1:%1").arg(server.serverPort()); }

    QTcpServer server;
    int connections = 0;
};

} // namespace velmo::test
