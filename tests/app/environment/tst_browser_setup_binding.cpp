// The browser panel's set-up flag and the "browserSetup" setting: the panel
// starts from the stored value, finishing the set-up stores it for the next
// start, and a later change of the setting reaches the panel.
#include "app/BrowserSetupBinding.h"
#include "app/environment/AppEnvironmentSettings.h"
#include "browser/BrowserPanelModel.h"
#include "browser/BrowserTabManager.h"
#include "browser/FakeBrowserPage.h"
#include "core/SettingsStore.h"

#include <QTemporaryDir>
#include <QTest>

using namespace velmo;

class TestBrowserSetupBinding : public QObject {
    Q_OBJECT
private slots:
    void followsAndStoresTheSetting()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        BrowserTabManager tabs([](QObject*) { return std::make_unique<test::FakeBrowserPage>(); });
        {
            SettingsStore store(path);
            AppEnvironmentSettings settings(store);
            settings.readAll();
            BrowserPanelModel panel(&tabs);
            const QMetaObject::Connection follow = bindBrowserSetup(settings, panel);
            QVERIFY(!panel.browserSetup());

            panel.finishBrowserSetup();
            QVERIFY(panel.browserSetup());
            QVERIFY(settings.browserSetup());

            settings.setBrowserSetup(false);
            QVERIFY(!panel.browserSetup());
            settings.setBrowserSetup(true);
            QVERIFY(panel.browserSetup());

            // After the binding is let go, the setting no longer moves the panel.
            QObject::disconnect(follow);
            settings.setBrowserSetup(false);
            QVERIFY(panel.browserSetup());
            settings.setBrowserSetup(true);
        }
        // The next start reads the finished set-up back.
        SettingsStore store(path);
        AppEnvironmentSettings settings(store);
        settings.readAll();
        BrowserPanelModel panel(&tabs);
        bindBrowserSetup(settings, panel);
        QVERIFY(panel.browserSetup());
    }

    void aSettingsObjectGoneLeavesThePanelAlone()
    {
        QTemporaryDir dir;
        BrowserTabManager tabs([](QObject*) { return std::make_unique<test::FakeBrowserPage>(); });
        BrowserPanelModel panel(&tabs);
        {
            SettingsStore store(dir.filePath(QStringLiteral("settings.json")));
            AppEnvironmentSettings settings(store);
            settings.readAll();
            bindBrowserSetup(settings, panel);
        }
        panel.finishBrowserSetup();
        QVERIFY(panel.browserSetup());
    }
};

QTEST_GUILESS_MAIN(TestBrowserSetupBinding)
#include "tst_browser_setup_binding.moc"
