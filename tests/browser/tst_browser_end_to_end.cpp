// An agent's whole path to a page: the MCP SDK client runs the bundled MCP
// script, which reaches the real bridge server with the token of a temporary
// home; the controller drives a real tab on a loopback fixture page.
#include "bridge/BrowserBridgeServer.h"
#include "browser/BrowserProfile.h"
#include "browser/InAppBrowserController.h"
#include "browser/LoopbackPageServer.h"
#include "browser/WebEnginePage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Velmo_BrowserPlugin)

using namespace velmo;

namespace {
QString textOf(const QJsonObject& result)
{
    QStringList texts;
    for (const QJsonValue item : result.value("content").toArray())
        if (item["type"].toString() == "text")
            texts << item["text"].toString();
    return texts.join('\n');
}
} // namespace

class TstBrowserEndToEnd : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void agentBrowsesThroughTheMcpScript();

private:
    QString m_node;
};

void TstBrowserEndToEnd::initTestCase()
{
    QVERIFY(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"));
    m_node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (m_node.isEmpty())
        QSKIP("node is not installed");
    const QString script = qEnvironmentVariable("VELMO_BUILD_DIR") + "/resources/mcp-server/velmo-mcp.mjs";
    QVERIFY2(QFileInfo::exists(script), "the MCP script is not bundled");
}

void TstBrowserEndToEnd::agentBrowsesThroughTheMcpScript()
{
    test::LoopbackPageServer pages;
    QTemporaryDir home;
    QQmlEngine engine;
    BrowserProfile profile(home.filePath("profile"));
    InAppBrowserController controller([&](QObject* request) {
        return std::make_unique<WebEnginePage>(engine, profile.profile(), request);
    });
    controller.tabManager()->setLoadTimeout(20000);

    BrowserBridgeServer bridge;
    bridge.setListenPort(0);
    bridge.setTokenPath(home.filePath(".velmo/bridge-token"));
    bridge.setDelegate(&controller);
    controller.setBridgeServer(&bridge);
    bridge.start(false);
    QVERIFY(bridge.isRunning());

    QProcess client;
    client.setProcessChannelMode(QProcess::SeparateChannels);
    client.start(m_node, {qEnvironmentVariable("VELMO_SOURCE_DIR") + "/tests/browser/node/mcp-browse.mjs", home.path(),
                          QString::number(bridge.port()), pages.url("/page")});
    QVERIFY(QTest::qWaitFor([&] { return client.state() == QProcess::NotRunning; }, 100000));
    QCOMPARE(client.exitCode(), 0);
    const QJsonObject outcome = QJsonDocument::fromJson(client.readAllStandardOutput()).object();
    QVERIFY2(!outcome.contains("failure"), qPrintable(outcome["failure"].toString() + client.readAllStandardError()));

    const QJsonObject navigation = QJsonDocument::fromJson(textOf(outcome["navigate"].toObject()).toUtf8()).object();
    QCOMPARE(navigation["title"].toString(), QStringLiteral("Fixture"));
    QCOMPARE(navigation["currentUrl"].toString(), pages.url("/page"));
    QVERIFY(textOf(outcome["extract"].toObject()).contains("Hello fixture"));
    QCOMPARE(textOf(outcome["executeJs"].toObject()), QStringLiteral("Fixture:42"));

    const QJsonObject shot = outcome["screenshot"].toObject();
    QVERIFY(!shot["isError"].toBool());
    const QJsonObject image = shot["content"].toArray().first().toObject();
    QCOMPARE(image["type"].toString(), QStringLiteral("image"));
    QCOMPARE(image["mimeType"].toString(), QStringLiteral("image/png"));
    const QImage png = QImage::fromData(QByteArray::fromBase64(image["data"].toString().toLatin1()), "PNG");
    QVERIFY(!png.isNull());
    QVERIFY2(test::grayVariance(png) > 100, "the agent's screenshot is blank");
    QVERIFY(textOf(shot).startsWith(QStringLiteral("Screenshot %1x%2").arg(png.width()).arg(png.height())));

    // The tab belongs to the agent that asked.
    BrowserTab* agentTab = nullptr;
    for (int i = 0; i < controller.tabManager()->count(); ++i)
        if (controller.tabManager()->tabAt(i)->threadId() == QStringLiteral("thread-e2e"))
            agentTab = controller.tabManager()->tabAt(i);
    QVERIFY(agentTab);
    QCOMPARE(agentTab->agentId(), QStringLiteral("growth/scout"));
}

int main(int argc, char** argv)
{
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    TstBrowserEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_browser_end_to_end.moc"
