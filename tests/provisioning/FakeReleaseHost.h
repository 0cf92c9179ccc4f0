#pragma once
// A release host on loopback for the provisioning tests: each path (with its
// query) answers with a fixed status and body, with or without a
// Content-Length; a "silent" route never answers. Records every request.
#include <QHash>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QtTest>

namespace velmo::test {

class FakeReleaseHost : public QObject {
public:
    struct Route {
        int status = 200;
        QByteArray body;
        bool sendLength = true;
        bool silent = false;
        QByteArray contentType = "application/octet-stream";
    };
    struct Request {
        QByteArray path;
        QHash<QByteArray, QByteArray> headers;
    };

    FakeReleaseHost()
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
    }

    QUrl url(const QString& path = QString()) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort()) + path);
    }
    void set(const QByteArray& path, Route route) { m_routes.insert(path, route); }
    void set(const QByteArray& path, int status, const QByteArray& body, const QByteArray& type = "text/plain")
    {
        set(path, Route{status, body, true, false, type});
    }
    void silence(const QByteArray& path) { set(path, Route{200, {}, true, true, {}}); }
    const QList<Request>& requests() const { return m_requests; }
    int count(const QByteArray& path) const
    {
        return int(std::count_if(m_requests.begin(), m_requests.end(), [&](const Request& r) { return r.path == path; }));
    }

private:
    void read(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        buffer.clear();
        Request request;
        const QList<QByteArray> first = lines.first().trimmed().split(' ');
        request.path = first.value(1);
        for (const QByteArray& line : lines.mid(1)) {
            const qsizetype colon = line.indexOf(':');
            request.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        m_requests.append(request);
        const Route route = m_routes.value(request.path, Route{404, "Not Found", true, false, "text/plain"});
        if (route.silent)
            return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + " Answer\r\nContent-Type: "
            + route.contentType + "\r\nConnection: close\r\n";
        if (route.sendLength)
            head += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
        socket->write(head + "\r\n");
        if (route.sendLength) {
            socket->write(route.body);
            socket->disconnectFromHost();
            return;
        }
        // Without a length the client learns the size only at the end: the
        // first half goes out at once, so it reports progress before that.
        const qsizetype half = route.body.size() / 2;
        socket->write(route.body.left(half));
        QTimer::singleShot(100, socket, [socket, rest = route.body.mid(half)] {
            socket->write(rest);
            socket->disconnectFromHost();
        });
    }

    QTcpServer m_server;
    QHash<QByteArray, Route> m_routes;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    QList<Request> m_requests;
};

} // namespace velmo::test
