// The remote image provider against a small HTTP server on loopback: which
// addresses it fetches, and which answers end in a picture or a refusal.
#include "ui/controls/RemoteImageProvider.h"
#include "ui/controls/RemoteImageUrl.h"
#include "ui/controls/RemotePicture.h"
#include "support/TestImages.h"

#include <QBuffer>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickImageResponse>
#include <QQuickItem>
#include <QQuickTextureFactory>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)

using namespace velmo;

namespace {

QByteArray encoded(QSize size, const char* format = "PNG")
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QByteArray smallPng() { return encoded(QSize(4, 4)); }

// An SVG that draws a local file when its <image> reference is followed.
QByteArray svgNaming(const QString& reference)
{
    return QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                          "width='8' height='8'><image width='8' height='8' xlink:href='%1'/></svg>")
        .arg(reference)
        .toUtf8();
}

QByteArray answer(const QByteArray& status, const QByteArray& headers, const QByteArray& body)
{
    return "HTTP/1.1 " + status + "\r\nConnection: close\r\n" + headers + "\r\n" + body;
}

// Answers each request by its path, then closes the connection.
class PictureServer : public QObject {
public:
    PictureServer()
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
        });
    }

    QString url(const QString& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

private:
    void serve(QTcpSocket* socket)
    {
        QByteArray& request = m_requests[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        const QByteArray path = request.split(' ').value(1);
        socket->write(answerFor(path));
        connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
            if (socket->bytesToWrite() == 0)
                socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    QByteArray answerFor(const QByteArray& path) const
    {
        const QByteArray port = QByteArray::number(m_server.serverPort());
        const QByteArray oversize((RemoteImageProvider::kMaxBytes + 1024), 'x');
        if (path == "/ok.png")
            return answer("200 OK", "Content-Type: image/png\r\nContent-Length: " + QByteArray::number(smallPng().size()) + "\r\n", smallPng());
        if (path == "/announced-oversize")
            return answer("200 OK", "Content-Length: " + QByteArray::number(oversize.size()) + "\r\n", oversize);
        if (path == "/unannounced-oversize")
            return answer("200 OK", "", oversize);
        if (path == "/to-https")
            return answer("302 Found", "Location: https://127.0.0.1:" + port + "/ok.png\r\nContent-Length: 0\r\n", {});
        if (path == "/to-remote-http")
            return answer("302 Found", "Location: http://example.com/ok.png\r\nContent-Length: 0\r\n", {});
        if (path == "/to-loopback-http")
            return answer("302 Found", "Location: http://127.0.0.1:" + port + "/ok.png\r\nContent-Length: 0\r\n", {});
        if (path == "/picture.svg")
            return answer("200 OK", "Content-Type: image/svg+xml\r\n", svgNaming(QStringLiteral("file:///etc/hostname")));
        if (path == "/text")
            return answer("200 OK", "Content-Length: 5\r\n", "hello");
        return answer("404 Not Found", "Content-Length: 0\r\n", {});
    }

    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_requests;
};

struct Outcome {
    QImage image;
    QString error;
};

Outcome fetch(const QString& address, QSize requestedSize = {})
{
    const QString source = RemoteImageUrl::source(address);
    if (!source.startsWith(QLatin1String("image://remote/")))
        return {{}, QStringLiteral("refused before fetching")};
    RemoteImageProvider provider;
    std::unique_ptr<QQuickImageResponse> response(
        provider.requestImageResponse(source.mid(int(qstrlen("image://remote/"))), requestedSize));
    QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
    if (!finished.wait(10000))
        return {{}, QStringLiteral("no answer")};
    std::unique_ptr<QQuickTextureFactory> texture(response->textureFactory());
    return {texture ? texture->image() : QImage(), response->errorString()};
}

} // namespace

class TestRemoteImageProvider : public QObject {
    Q_OBJECT

private slots:
    void allowsOnlyHttpsOrLoopbackHttp_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://example.com/a.png" << true;
        QTest::newRow("https with query") << "https://cdn.example.com/a.png?s=64&x=%20y" << true;
        QTest::newRow("loopback http") << "http://127.0.0.1:8080/a.png" << true;
        QTest::newRow("localhost http") << "http://localhost/a.png" << true;
        QTest::newRow("ipv6 loopback http") << "http://[::1]:9/a.png" << true;
        QTest::newRow("remote http") << "http://example.com/a.png" << false;
        QTest::newRow("private-range http") << "http://192.168.1.2/a.png" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("data") << "data:image/png;base64,iVBORw0KGgo=" << false;
        QTest::newRow("ftp") << "ftp://example.com/a.png" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("qrc") << "qrc:/qt/qml/Velmo/Controls/Surface.qml" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("no scheme") << "example.com/a.png" << false;
        QTest::newRow("https without host") << "https:///a.png" << false;
        QTest::newRow("malformed") << "https://exa mple.com/a.png" << false;
    }
    void allowsOnlyHttpsOrLoopbackHttp()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        const QString source = RemoteImageUrl::source(address);
        QCOMPARE(!source.isEmpty(), allowed);
        if (allowed) {
            QVERIFY(source.startsWith(QLatin1String("image://remote/")));
            // The whole address is one path segment of the image id, and comes back unchanged.
            const QString id = source.mid(int(qstrlen("image://remote/")));
            QVERIFY(!id.contains(QLatin1Char('/')) && !id.contains(QLatin1Char('?')));
            QCOMPARE(RemoteImageUrl::fromImageId(id), QUrl(address));
        }
    }

    void providerRefusesWhatTheUrlRuleRefuses()
    {
        // Asked directly for an address the views would never build, the provider still refuses it.
        RemoteImageProvider provider;
        const QString id = QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("file:///etc/hostname")));
        std::unique_ptr<QQuickImageResponse> response(provider.requestImageResponse(id, {}));
        QSignalSpy finished(response.get(), &QQuickImageResponse::finished);
        QVERIFY(finished.wait(5000));
        QCOMPARE(response->errorString(), QStringLiteral("Address not allowed"));
    }

    void loadsOrRefuses_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error");
        QTest::newRow("small picture") << "/ok.png" << "";
        QTest::newRow("redirect within loopback http") << "/to-loopback-http" << "";
        QTest::newRow("announced oversize body") << "/announced-oversize" << "Picture too large";
        QTest::newRow("unannounced oversize body") << "/unannounced-oversize" << "Picture too large";
        QTest::newRow("redirect to another scheme") << "/to-https" << "Redirect not allowed";
        QTest::newRow("redirect to remote http") << "/to-remote-http" << "Redirect not allowed";
        QTest::newRow("not a picture") << "/text" << "Not a picture";
        QTest::newRow("svg") << "/picture.svg" << "Not a picture";
    }
    void loadsOrRefuses()
    {
        QFETCH(QString, path);
        QFETCH(QString, error);
        PictureServer server;
        const Outcome outcome = fetch(server.url(path));
        QCOMPARE(outcome.error, error);
        QCOMPARE(outcome.image.isNull(), !error.isEmpty());
        if (error.isEmpty())
            QCOMPARE(outcome.image.pixelColor(1, 1), QColor(Qt::red));
    }

    void missingPictureFails()
    {
        PictureServer server;
        const Outcome outcome = fetch(server.url(QStringLiteral("/missing.png")));
        QVERIFY(outcome.image.isNull());
        QVERIFY(!outcome.error.isEmpty());
    }

    void scalesToTheRequestedSize()
    {
        PictureServer server;
        const Outcome outcome = fetch(server.url(QStringLiteral("/ok.png")), QSize(16, 16));
        QCOMPARE(outcome.image.size(), QSize(16, 16));
    }

    // What a server's bytes become: raster pictures only, refused by their
    // claimed size before decoding, and never far larger than the asked size.
    void decodesBoundedRasterPicturesOnly_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QSize>("size");
        QTest::newRow("square png for an avatar") << encoded({64, 64}) << QSize(56, 56) << "" << QSize(56, 56);
        QTest::newRow("wide jpeg fills the avatar") << encoded({80, 40}, "JPEG") << QSize(16, 16) << "" << QSize(32, 16);
        QTest::newRow("bmp at its own size") << encoded({5, 3}, "BMP") << QSize() << "" << QSize(5, 3);
        QTest::newRow("1x4000 png fits inside the avatar") << encoded({1, 4000}) << QSize(56, 56) << "" << QSize(1, 56);
        QTest::newRow("png claiming 100000x1") << test::pngClaiming(100000, 1) << QSize(56, 56) << "Picture too large" << QSize(0, 0);
        QTest::newRow("png claiming 8000x8000") << test::pngClaiming(8000, 8000) << QSize() << "Picture too large" << QSize(0, 0);
        QTest::newRow("gif claiming 65535x255") << test::gifClaiming(65535, 255) << QSize(56, 56) << "Picture too large" << QSize(0, 0);
        // A GIF's reader reports its first frame but decodes its whole screen.
        QTest::newRow("gif screen 65535x256 around one pixel, own size") << test::gifWithScreen(65535, 256, 1, 1) << QSize()
                                                                        << "Picture too large" << QSize(0, 0);
        QTest::newRow("gif screen 65535x256 around one pixel, for an avatar") << test::gifWithScreen(65535, 256, 1, 1)
                                                                             << QSize(56, 56) << "Picture too large" << QSize(0, 0);
        QTest::newRow("gif screen 300x100 around one pixel fills the avatar") << test::gifWithScreen(300, 100, 1, 1)
                                                                             << QSize(56, 56) << "" << QSize(168, 56);
        QTest::newRow("gif screen 300x100 around one pixel, own size") << test::gifWithScreen(300, 100, 1, 1) << QSize()
                                                                      << "" << QSize(300, 100);
        QTest::newRow("gif screen 100x8000 around one pixel fits inside the avatar") << test::gifWithScreen(100, 8000, 1, 1)
                                                                                    << QSize(56, 56) << "" << QSize(1, 56);
        // A reader that cannot decode at the asked size decodes a picture
        // whole only up to 16 times the asked area, or 1024x1024 if more.
        QTest::newRow("gif screen 1024x1024 around one pixel for an avatar") << test::gifWithScreen(1024, 1024, 1, 1)
                                                                            << QSize(56, 56) << "" << QSize(56, 56);
        QTest::newRow("gif screen 1025x1024 around one pixel for an avatar") << test::gifWithScreen(1025, 1024, 1, 1)
                                                                            << QSize(56, 56) << "Picture too large"
                                                                            << QSize(0, 0);
        QTest::newRow("gif screen 2048x2048 around one pixel for a large view")
            << test::gifWithScreen(2048, 2048, 1, 1) << QSize(600, 600) << "" << QSize(600, 600);
        QTest::newRow("svg") << QByteArray("<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'/>") << QSize(8, 8)
                             << "Not a picture" << QSize(0, 0);
        QTest::newRow("svg naming a local file") << svgNaming("/etc/hostname") << QSize(8, 8) << "Not a picture" << QSize(0, 0);
        QTest::newRow("empty") << QByteArray() << QSize(8, 8) << "Not a picture" << QSize(0, 0);
    }
    void decodesBoundedRasterPicturesOnly()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, requested);
        QFETCH(QString, error);
        QFETCH(QSize, size);
        const RemotePicture picture = RemotePicture::decode(bytes, requested);
        QCOMPARE(picture.error, error);
        QCOMPARE(picture.image.size(), size);
    }

    // Whatever its shape and whatever is asked, a decoded picture stays within
    // the bounds its claimed size is checked against.
    void decodedPicturesStayWithinTheirBounds()
    {
        const QList<QSize> screens{{65535, 256}, {256, 65535}, {28272, 103}, {103, 28272}, {2000, 8000},
                                   {300, 100}, {1, 5000}, {7, 7}};
        const QList<QSize> requests{QSize(), QSize(1, 1), QSize(56, 56), QSize(256, 1), QSize(1, 256), QSize(256, 256)};
        for (const QSize& screen : screens) {
            const QByteArray gif = test::gifWithScreen(quint16(screen.width()), quint16(screen.height()), 1, 1);
            for (const QSize& requested : requests) {
                const RemotePicture picture = RemotePicture::decode(gif, requested);
                const QByteArray shape = QByteArray::number(screen.width()) + "x" + QByteArray::number(screen.height())
                    + " for " + QByteArray::number(requested.width()) + "x" + QByteArray::number(requested.height()) + ": "
                    + QByteArray::number(picture.image.width()) + "x" + QByteArray::number(picture.image.height());
                QVERIFY2(picture.image.isNull() != picture.error.isEmpty(), shape.constData());
                const qint64 area = qint64(picture.image.width()) * picture.image.height();
                const qint64 bound = requested.isValid()
                    ? qint64(RemotePicture::kMaxAreaOverRequest) * requested.width() * requested.height()
                    : RemotePicture::kMaxSourcePixels;
                QVERIFY2(area <= bound, shape.constData());
                QVERIFY2(picture.image.width() <= RemotePicture::kMaxSourceSide
                             && picture.image.height() <= RemotePicture::kMaxSourceSide,
                         shape.constData());
            }
        }
    }

    void avatarShowsThePictureThroughTheEngine()
    {
        PictureServer server;
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        installRemoteImageProvider(&engine);
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Velmo/Controls/RemoteAvatar.qml")));
        std::unique_ptr<QObject> avatar(component.createWithInitialProperties(
            {{QStringLiteral("url"), server.url(QStringLiteral("/ok.png"))}, {QStringLiteral("size"), 24}}));
        QVERIFY2(avatar, qPrintable(component.errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(avatar->property("showsPicture").toBool(), 10000);
        QVERIFY(!avatar->property("loading").toBool());
    }
};

QTEST_MAIN(TestRemoteImageProvider)

#include "tst_remote_image_provider.moc"
