// The HTML preview against a page that tries to reach a loopback server in
// every way a page can without scripts, and to read files beside its folder:
// the server hears nothing, only the page's own folder is read.
#include "files/viewer/HtmlPreviewPolicy.h"
#include "rendering/mermaid/MermaidDocumentScheme.h"
#include "support/OverlongLink.h"
#include "support/TestFiles.h"

#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_FilesPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_FileViewerPlugin)

using namespace velmo;

class TestHtmlPreview : public QObject {
    Q_OBJECT
private slots:
    void allowsOnlyTheFolder_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("sibling") << "file://{dir}/site/pic.png" << true;
        QTest::newRow("outside") << "file://{dir}/secret.txt" << false;
        QTest::newRow("dot-dot") << "file://{dir}/site/../secret.txt" << false;
        QTest::newRow("link out") << "file://{dir}/site/leak.txt" << false;
        QTest::newRow("NUL hiding a link out") << "file://{dir}/site/leak.txt%00x/../pic.png" << false;
        QTest::newRow("link out past the longest path") << "file://{dir}/site/{overlong}/secret.txt" << false;
        QTest::newRow("http") << "http://127.0.0.1:1/x" << false;
        QTest::newRow("data") << "data:text/plain,hi" << false;
    }
    void allowsOnlyTheFolder()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QTemporaryDir dir;
        test::writeFile(dir.filePath("site/pic.png"), "x");
        test::writeFile(dir.filePath("secret.txt"), "x");
        QVERIFY(QFile::link(dir.filePath("secret.txt"), dir.filePath("site/leak.txt")));
        const QString overlong = test::overlongLinkOut(dir.filePath("site"), dir.path());
        QVERIFY(!overlong.isEmpty());
        url.replace("{dir}", dir.path()).replace("{overlong}", overlong);
        QCOMPARE(HtmlPreviewInterceptor::allows(QUrl(url), QFileInfo(dir.filePath("site")).canonicalFilePath()), allowed);
    }

    void pageReachesNothingOutside()
    {
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        int connections = 0;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            ++connections;
            delete server.nextPendingConnection();
        });
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort());

        QTemporaryDir dir;
        QImage pic(4, 4, QImage::Format_ARGB32);
        pic.fill(Qt::blue);
        QDir().mkpath(dir.filePath("site"));
        QVERIFY(pic.save(dir.filePath("site/pic.png")));
        test::writeFile(dir.filePath("secret.txt"), "secret");
        const QString fixture = QFINDTESTDATA("fixtures/exfiltrate.html");
        QVERIFY(!fixture.isEmpty());
        QString html = QString::fromUtf8(test::readFile(fixture));
        html.replace("BASE", base).replace("DIR", dir.path());
        test::writeFile(dir.filePath("site/index.html"), html.toUtf8());

        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Velmo/FileViewer/FileWebView.qml")));
        QQuickWindow window;
        window.resize(400, 300);
        QVariantMap properties{{"source", QUrl::fromLocalFile(dir.filePath("site/index.html"))}, {"folder", dir.filePath("site")}};
        auto* view = qobject_cast<QQuickItem*>(component.createWithInitialProperties(properties, engine.rootContext()));
        QVERIFY2(view, qPrintable(component.errorString()));
        view->setParentItem(window.contentItem());
        view->setSize(QSizeF(400, 300));
        window.show();

        auto* policy = view->findChild<HtmlPreviewPolicy*>();
        QVERIFY(policy);
        QList<QPair<QUrl, bool>> decided;
        connect(policy->interceptor(), &HtmlPreviewInterceptor::requestDecided, this,
                [&](const QUrl& url, bool allowed) { decided.append({url, allowed}); });
        QTRY_VERIFY_WITH_TIMEOUT(view->property("loadedOnce").toBool(), 20000);
        QTest::qWait(2000);
        QCOMPARE(connections, 0);
        bool siblingLoaded = false;
        for (const auto& [url, allowed] : decided) {
            if (url.isLocalFile() && url.toLocalFile().endsWith("/site/pic.png"))
                siblingLoaded = allowed;
            if (url.isLocalFile() && url.toLocalFile().endsWith("secret.txt"))
                QVERIFY2(!allowed, qPrintable(url.toString()));
        }
        QVERIFY(siblingLoaded);
        delete view;
    }

    // A page without styles shows on a browser's white, not on the dark card behind it.
    void unstyledPageIsOnWhite()
    {
        QTemporaryDir dir;
        test::writeFile(dir.filePath("plain.html"), "<p>plain</p>");
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Velmo/FileViewer/FileWebView.qml")));
        QQuickWindow window;
        window.setColor(Qt::black);
        window.resize(300, 200);
        QVariantMap properties{{"source", QUrl::fromLocalFile(dir.filePath("plain.html"))}, {"folder", dir.path()}};
        std::unique_ptr<QQuickItem> view(qobject_cast<QQuickItem*>(component.createWithInitialProperties(properties, engine.rootContext())));
        QVERIFY2(view, qPrintable(component.errorString()));
        view->setParentItem(window.contentItem());
        view->setSize(QSizeF(300, 200));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(view->property("loadedOnce").toBool(), 20000);
        // Away from the text: the page's own background.
        QTRY_COMPARE_WITH_TIMEOUT(window.grabWindow().pixelColor(250, 170), QColor(Qt::white), 10000);
    }
};

int main(int argc, char** argv)
{
    prepareMermaidWebEngine();
    QGuiApplication app(argc, argv);
    TestHtmlPreview test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_html_preview.moc"
