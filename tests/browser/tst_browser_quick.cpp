// Runs the browser views' Qt Quick tests with the browser, theme and controls
// modules linked in statically, a panel whose cookie import is scripted from
// the tests through `cookieImport`, and `browserStage`: a real panel model
// over a tab manager of stand-in pages.
#include "browser/BrowserPanelModel.h"
#include "browser/FakeBrowserPage.h"
#include "ui/theme/IconImageProvider.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_BrowserPlugin)

// The exported file and the outcome of the next import, as the tests set them.
class ScriptedCookieImport : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasFile MEMBER hasFile)
    Q_PROPERTY(int count MEMBER count)
    Q_PROPERTY(QString error MEMBER error)
public:
    bool hasFile = false;
    int count = 0;
    QString error;
};

// A panel over stand-in pages that load what the tests say, with what the
// panel hands to the desktop and its close requests counted.
class BrowserStage : public QObject {
    Q_OBJECT
    Q_PROPERTY(velmo::BrowserPanelModel* panel READ panel CONSTANT)
    Q_PROPERTY(QStringList opened MEMBER m_opened)
    Q_PROPERTY(int closeRequests MEMBER m_closeRequests)
public:
    explicit BrowserStage(QObject* parent) : QObject(parent)
    {
        m_panel.setOpenExternally([this](const QUrl& url) { m_opened << url.toString(); });
        m_panel.setCloseRequested([this] { ++m_closeRequests; });
    }
    velmo::BrowserPanelModel* panel() { return &m_panel; }

    // Back to one empty tab in the expanded form, set up.
    Q_INVOKABLE void reset()
    {
        // Closing the last tab leaves a fresh empty one.
        for (int left = m_tabs.count(); left > 0; --left)
            m_tabs.closeTabAt(0);
        m_panel.expand();
        m_panel.setBrowserSetup(true);
        m_opened.clear();
        m_closeRequests = 0;
    }
    Q_INVOKABLE void setSetUp(bool done) { m_panel.setBrowserSetup(done); }
    // The active tab's stand-in page loads `url` and finishes with `title`.
    Q_INVOKABLE void load(const QString& url, const QString& title)
    {
        velmo::BrowserTab* tab = m_tabs.activeTab();
        tab->navigate(url, [](const velmo::PageOutcome&) {});
        finish(tab, title);
    }
    // The loads the active tab's page was asked for.
    Q_INVOKABLE QStringList loads() const
    {
        QStringList urls;
        for (const QUrl& url : page(m_tabs.activeTab())->loads)
            urls << url.toString();
        return urls;
    }
    Q_INVOKABLE void finishActive(const QString& title) { finish(m_tabs.activeTab(), title); }
    // An agent thread's tab, as the controller claims one.
    Q_INVOKABLE void claimAgentTab(const QString& agentId, const QString& agentName)
    {
        m_tabs.claimTab(agentId, agentName, QStringLiteral("thread-1"));
    }

private:
    static velmo::test::FakeBrowserPage* page(velmo::BrowserTab* tab)
    {
        return static_cast<velmo::test::FakeBrowserPage*>(tab->page());
    }
    static void finish(velmo::BrowserTab* tab, const QString& title) { page(tab)->finish(title); }

    velmo::BrowserTabManager m_tabs{[](QObject*) { return std::make_unique<velmo::test::FakeBrowserPage>(); }};
    velmo::BrowserPanelModel m_panel{&m_tabs};
    QStringList m_opened;
    int m_closeRequests = 0;
};

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        velmo::installIconProvider(engine);
        auto* import = new ScriptedCookieImport;
        import->setParent(engine);
        auto* panel = new velmo::BrowserPanelModel(nullptr, engine);
        panel->setCookieImport({[import] { return import->hasFile; }, [import] {
                                    velmo::CookieImportResult result;
                                    result.success = import->error.isEmpty();
                                    result.count = import->count;
                                    if (!result.success)
                                        result.error = import->error;
                                    return result;
                                }});
        engine->rootContext()->setContextProperty(QStringLiteral("cookieImport"), import);
        engine->rootContext()->setContextProperty(QStringLiteral("testPanel"), panel);
        engine->rootContext()->setContextProperty(QStringLiteral("browserStage"), new BrowserStage(engine));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(browser, Setup)

#include "tst_browser_quick.moc"
