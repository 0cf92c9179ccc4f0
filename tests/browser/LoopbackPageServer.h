#pragma once
// A loopback HTTP server for web view tests: answers each GET with the page
// registered for its path (the fixture page by default) and never answers
// paths registered as stalled. As a browser's proxy it answers for any host.
#include <QHash>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>

namespace velmo::test {

inline const QByteArray kFixturePage = "<html><head><title>Fixture</title></head><body style='margin:0'>"
                                       "<div style='background:#c00;height:300px'>Hello fixture</div>"
                                       "<div style='background:#00c;height:300px'>Second</div></body></html>";

class LoopbackPageServer : public QTcpServer {
public:
    LoopbackPageServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
        });
        listen(QHostAddress::LocalHost);
    }
    void setPage(const QString& path, const QByteArray& html) { m_pages.insert(path, html); }
    void setStalled(const QString& path) { m_stalled.insert(path); }
    // Every request as received, headers included.
    const QByteArrayList& requests() const { return m_requests; }
    QString url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path); }

private:
    void answer(QTcpSocket* socket)
    {
        const QByteArray request = socket->readAll();
        m_requests << request;
        // A proxied request names the whole address; the path is what counts.
        const QUrl target(QString::fromLatin1(request.split(' ').value(1)));
        const QString path = target.path();
        if (m_stalled.contains(path))
            return;
        const QByteArray page = m_pages.value(path, kFixturePage);
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: "
                      + QByteArray::number(page.size()) + "\r\n\r\n" + page);
        socket->disconnectFromHost();
    }

    QHash<QString, QByteArray> m_pages;
    QSet<QString> m_stalled;
    QByteArrayList m_requests;
};

// Spread of grey values over a sampled grid: 0 for a blank image.
inline double grayVariance(const QImage& image)
{
    double sum = 0, squares = 0;
    int n = 0;
    for (int y = 0; y < image.height(); y += 5)
        for (int x = 0; x < image.width(); x += 5) {
            const int g = qGray(image.pixel(x, y));
            sum += g;
            squares += g * g;
            ++n;
        }
    return n ? squares / n - (sum / n) * (sum / n) : 0;
}

} // namespace velmo::test
