// New windows asked for by a real page: a user's click on a target=_blank
// link opens a tab at its address, a script's window.open() opens a popup tab
// whose page the opener's script holds, and that page's window.close()
// removes its tab.
#include "browser/BrowserProfile.h"
#include "browser/InAppBrowserController.h"
#include "browser/LoopbackPageServer.h"
#include "browser/TabScript.h"
#include "browser/WebEnginePage.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Velmo_BrowserPlugin)

using namespace velmo;

namespace {
const QByteArray kOpener =
    "<html><head><title>Opener</title></head><body style='margin:0'>"
    "<a id='blank' href='/target' target='_blank' style='display:block;width:300px;height:100px'>elsewhere</a>"
    "</body></html>";
const QByteArray kTarget = "<html><head><title>Target</title></head><body>target</body></html>";
const QByteArray kPopup = "<html><head><title>Popup</title></head><body>popup</body></html>";
} // namespace

class TstBrowserNewWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void blankLinksPopupsAndCloseReachTheTabs();

private:
    test::LoopbackPageServer m_pages;
    BrowserTab* tabShowing(BrowserTabManager* tabs, const QString& path)
    {
        for (int i = 0; i < tabs->count(); ++i)
            if (const auto url = tabs->tabAt(i)->currentURL(); url && url->path() == path)
                return tabs->tabAt(i);
        return nullptr;
    }
};

void TstBrowserNewWindows::initTestCase()
{
    QVERIFY(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"));
    m_pages.setPage(QStringLiteral("/opener"), kOpener);
    m_pages.setPage(QStringLiteral("/target"), kTarget);
    m_pages.setPage(QStringLiteral("/popup"), kPopup);
}

void TstBrowserNewWindows::blankLinksPopupsAndCloseReachTheTabs()
{
    QTemporaryDir dir;
    QQmlEngine engine;
    BrowserProfile profile(dir.filePath("profile"));
    InAppBrowserController controller([&](QObject* request) {
        return std::make_unique<WebEnginePage>(engine, profile.profile(), request);
    });
    BrowserTabManager* tabs = controller.tabManager();

    BrowserTab* opener = tabs->claimTab("A", "A", QStringLiteral("T"));
    std::optional<PageOutcome> loaded;
    opener->navigate(m_pages.url(QStringLiteral("/opener")), [&](const PageOutcome& o) { loaded = o; });
    QVERIFY(QTest::qWaitFor([&] { return loaded.has_value(); }, 20000));
    QVERIFY2(loaded->ok(), qPrintable(loaded->error));
    const int withOpener = tabs->count();

    // A real click on the _blank link: a new tab at the link's address.
    auto* view = static_cast<WebEnginePage*>(opener->page())->view();
    QVERIFY(view && view->window());
    const QPoint link = view->mapToScene(QPointF(40, 40)).toPoint();
    QTest::mouseMove(view->window(), link);
    QTest::qWait(100);
    QTest::mouseClick(view->window(), Qt::LeftButton, {}, link);
    QTRY_VERIFY_WITH_TIMEOUT(tabShowing(tabs, QStringLiteral("/target")) != nullptr, 15000);
    QCOMPARE(tabs->count(), withOpener + 1);

    // A script's window.open(): a popup tab, and the opener's script holds its page.
    QCOMPARE(test::runScript(opener, "window.popup = window.open('/popup', 'p', 'width=300'); window.popup !== null"),
             QStringLiteral("true"));
    QTRY_VERIFY_WITH_TIMEOUT(tabShowing(tabs, QStringLiteral("/popup")) != nullptr, 15000);
    QCOMPARE(tabs->count(), withOpener + 2);
    QTRY_COMPARE_WITH_TIMEOUT(test::runScript(opener, "window.popup.document.title"), QStringLiteral("Popup"), 10000);

    // The popup closes itself: its tab goes, and the others stay.
    BrowserTab* popup = tabShowing(tabs, QStringLiteral("/popup"));
    test::runScript(popup, "window.close(); 1");
    QTRY_COMPARE_WITH_TIMEOUT(tabs->count(), withOpener + 1, 10000);
    QVERIFY(tabShowing(tabs, QStringLiteral("/popup")) == nullptr);
    QVERIFY(tabShowing(tabs, QStringLiteral("/target")) != nullptr);
    QVERIFY(tabs->indexOf(opener) >= 0);
}

int main(int argc, char** argv)
{
    QtWebEngineQuick::initialize();
    QGuiApplication app(argc, argv);
    TstBrowserNewWindows test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_browser_new_windows.moc"
