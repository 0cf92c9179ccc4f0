#pragma once
// A waitlist service on loopback: answers each POST with a set status, or
// never when silent, and records the bodies and content types it was sent.
#include <QByteArrayList>
#include <QHash>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

namespace velmo::test {

class WaitlistServer : public QObject {
    Q_OBJECT
    Q_PROPERTY(int status READ status WRITE setStatus)
    Q_PROPERTY(bool silent READ silent WRITE setSilent)
    Q_PROPERTY(int requestCount READ requestCount NOTIFY requestReceived)
    Q_PROPERTY(QString lastBody READ lastBody NOTIFY requestReceived)
    Q_PROPERTY(QUrl url READ url CONSTANT)

public:
    explicit WaitlistServer(QObject* parent = nullptr) : QObject(parent)
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/api/waitlist").arg(m_server.serverPort())); }
    int status() const { return m_status; }
    void setStatus(int status) { m_status = status; }
    bool silent() const { return m_silent; }
    void setSilent(bool silent) { m_silent = silent; }
    int requestCount() const { return static_cast<int>(m_bodies.size()); }
    QString lastBody() const { return m_bodies.isEmpty() ? QString() : QString::fromUtf8(m_bodies.last()); }
    const QByteArrayList& bodies() const { return m_bodies; }
    const QByteArrayList& requestLines() const { return m_requestLines; }
    const QByteArrayList& contentTypes() const { return m_contentTypes; }

signals:
    void requestReceived();

private:
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QByteArrayList lines = buffer.left(headerEnd).split('\n');
        qsizetype length = 0;
        QByteArray contentType;
        for (const QByteArray& line : lines) {
            const QByteArray lower = line.trimmed().toLower();
            if (lower.startsWith("content-length:"))
                length = lower.mid(15).trimmed().toLongLong();
            if (lower.startsWith("content-type:"))
                contentType = line.trimmed().mid(13).trimmed();
        }
        if (buffer.size() < headerEnd + 4 + length)
            return;
        m_requestLines.append(lines.first().trimmed());
        m_contentTypes.append(contentType);
        m_bodies.append(buffer.mid(headerEnd + 4, length));
        buffer.clear();
        emit requestReceived();
        if (m_silent)
            return;
        socket->write(QByteArrayLiteral("HTTP/1.1 ") + QByteArray::number(m_status)
            + " Status\r\nContent-Type: application/json\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}");
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QByteArrayList m_bodies;
    QByteArrayList m_requestLines;
    QByteArrayList m_contentTypes;
    int m_status = 201;
    bool m_silent = false;
};

} // namespace velmo::test
