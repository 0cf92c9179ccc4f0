// The settings model forwards to the real environment: each property's read,
// write (with the environment's stored key) and fallback once it is gone.
#include "app/environment/EnvironmentFakes.h"
#include "core/NotificationHub.h"
#include "organization/WorkspaceManager.h"
#include "settings/SettingsViewModel.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>

using namespace velmo;
using namespace velmo::test;

class TestSettingsViewModel : public QObject {
    Q_OBJECT
private slots:
    // Admin mode as a user who may use it; as root it is not offered (tst_environment_settings).
    void initTestCase() { velmo::assumeRunsAsRoot(false); }
    void adminModeIsNotOfferedToRoot();
    void forwardedProperty_data();
    void forwardedProperty();
    void storedPreferences();
    void preferencesWriteAtOnceAndSyncAutostart();
    void panelLayoutAnnouncedOncePerChange();
    void projectFolderChosenAndCleared();
    void descriptionsFollowValues();
};

void TestSettingsViewModel::forwardedProperty_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("fallback");

    QTest::newRow("selectedLocale") << QByteArray("selectedLocale") << QVariant::fromValue(AppLocale::he)
                                    << "velmo.settings.locale" << QVariant("he") << QVariant::fromValue(AppLocale::en);
    QTest::newRow("isMultiOrgEnabled") << QByteArray("isMultiOrgEnabled") << QVariant(false) << "multiOrgEnabled"
                                       << QVariant(false) << QVariant(false);
    QTest::newRow("enableFileViewer") << QByteArray("enableFileViewer") << QVariant(false) << "enableFileViewer"
                                      << QVariant(false) << QVariant(true);
    QTest::newRow("developerMode") << QByteArray("developerMode") << QVariant(false) << "developerMode"
                                   << QVariant(false) << QVariant(true);
    QTest::newRow("autoReclaimPorts") << QByteArray("autoReclaimPorts") << QVariant(false) << "autoReclaimPorts"
                                      << QVariant(false) << QVariant(true);
    QTest::newRow("playCompletionSound") << QByteArray("playCompletionSound") << QVariant(false)
                                         << "playCompletionSound" << QVariant(false) << QVariant(true);
    QTest::newRow("enableAnalytics") << QByteArray("enableAnalytics") << QVariant(false) << "enableAnalytics"
                                     << QVariant(false) << QVariant(true);
    QTest::newRow("panelLayout") << QByteArray("panelLayout") << QVariant::fromValue(PanelLayout::spotlight)
                                 << "panelLayout" << QVariant("spotlight") << QVariant::fromValue(PanelLayout::fullHeight);
    QTest::newRow("layoutStyle") << QByteArray("layoutStyle") << QVariant::fromValue(LayoutStyle::matrix)
                                 << "layoutStyle" << QVariant("matrix") << QVariant::fromValue(LayoutStyle::deepOcean);
    QTest::newRow("userMode") << QByteArray("userMode") << QVariant::fromValue(UserMode::admin) << "userMode"
                              << QVariant("admin") << QVariant::fromValue(UserMode::default_);
    QTest::newRow("selectedProvider") << QByteArray("selectedProvider") << QVariant::fromValue(AIProvider::codex)
                                      << "selectedAIProvider" << QVariant("codex")
                                      << QVariant::fromValue(AIProvider::claude);
}

void TestSettingsViewModel::forwardedProperty()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, written);
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, fallback);

    EnvironmentFixture fixture;
    auto environment = fixture.make();
    WorkspaceManager* workspaces = environment->workspaceManager();
    QObject* target = property == "isMultiOrgEnabled" ? static_cast<QObject*>(workspaces) : environment.get();
    SettingsViewModel model(fixture.settings, environment.get(), workspaces);
    QSignalSpy changed(&model, &SettingsViewModel::forwardedChanged);

    // Reads go through the target.
    QCOMPARE(model.property(property.constData()), target->property(property.constData()));
    // Writes go through the target's setter, which stores the key.
    QVERIFY(model.setProperty(property.constData(), written));
    QCOMPARE(target->property(property.constData()), written);
    QCOMPARE(model.property(property.constData()), written);
    QCOMPARE(fixture.settings.value(key), stored);
    QVERIFY(!changed.isEmpty());

    // A write on the target is seen through the model.
    changed.clear();
    target->setProperty(property.constData(), fallback);
    QVERIFY(!changed.isEmpty() || written == fallback);
    QCOMPARE(model.property(property.constData()), fallback);
    target->setProperty(property.constData(), written);

    // Once the environment is gone: fallback reads, dropped writes.
    environment.reset();
    QCOMPARE(model.property(property.constData()), fallback);
    QVERIFY(model.setProperty(property.constData(), written));
    QCOMPARE(model.property(property.constData()), fallback);
    QVERIFY(!model.hasProjectDirectory());
    QVERIFY(model.projectDirectoryPath().isNull());
}

void TestSettingsViewModel::storedPreferences()
{
    EnvironmentFixture fixture;
    SettingsViewModel fresh(fixture.settings, nullptr, nullptr);
    QCOMPARE(fresh.launchAtLogin(), false);
    QCOMPARE(fresh.showInMenuBar(), true);
    // Construction writes nothing back.
    QVERIFY(!fixture.settings.contains(QLatin1String(SettingsViewModel::kShowInMenuBarKey)));
    QVERIFY(!fixture.settings.contains(QLatin1String(SettingsViewModel::kLaunchAtLoginKey)));

    fixture.settings.setValue(QLatin1String(SettingsViewModel::kShowInMenuBarKey), false);
    fixture.settings.setValue(QLatin1String(SettingsViewModel::kLaunchAtLoginKey), true);
    SettingsViewModel again(fixture.settings, nullptr, nullptr);
    QCOMPARE(again.showInMenuBar(), false);
    QCOMPARE(again.launchAtLogin(), true);
}

void TestSettingsViewModel::preferencesWriteAtOnceAndSyncAutostart()
{
    EnvironmentFixture fixture;
    SettingsViewModel model(fixture.settings, nullptr, nullptr);
    QList<bool> synced;
    AutostartError answer = AutostartError::none;
    model.setAutostartSync([&](bool on) {
        synced.append(on);
        return answer;
    });
    QSignalSpy launch(&model, &SettingsViewModel::launchAtLoginChanged);
    model.setLaunchAtLogin(true);
    QCOMPARE(fixture.settings.value(QLatin1String(SettingsViewModel::kLaunchAtLoginKey)), QVariant(true));
    QCOMPARE(synced, QList<bool>{true});
    QCOMPARE(launch.count(), 1);
    QVERIFY(model.autostartProblem().isEmpty());

    answer = AutostartError::foreignFile;
    model.setLaunchAtLogin(false);
    QCOMPARE(synced, (QList<bool>{true, false}));
    QCOMPARE(model.autostartProblem(), autostartErrorText(AutostartError::foreignFile));

    model.setShowInMenuBar(false);
    QCOMPARE(fixture.settings.value(QLatin1String(SettingsViewModel::kShowInMenuBarKey)), QVariant(false));
    QCOMPARE(SettingsViewModel(fixture.settings, nullptr, nullptr).showInMenuBar(), false);
}

void TestSettingsViewModel::panelLayoutAnnouncedOncePerChange()
{
    EnvironmentFixture fixture;
    auto environment = fixture.make();
    SettingsViewModel model(fixture.settings, environment.get(), environment->workspaceManager());
    QSignalSpy posted(&NotificationHub::shared(), &NotificationHub::panelLayoutDidChange);
    model.setPanelLayout(PanelLayout::spotlight);
    QCOMPARE(posted.count(), 1);
    model.setPanelLayout(PanelLayout::spotlight);
    QCOMPARE(posted.count(), 1);
    model.setPanelLayout(PanelLayout::docked);
    QCOMPARE(posted.count(), 2);
}

void TestSettingsViewModel::projectFolderChosenAndCleared()
{
    EnvironmentFixture fixture;
    auto environment = fixture.make();
    SettingsViewModel model(fixture.settings, environment.get(), environment->workspaceManager());
    LogCapture log;
    model.projectDirectoryChosen(QUrl());
    QVERIFY(log.contains(QStringLiteral("User cancelled folder selection")));
    QVERIFY(!model.hasProjectDirectory());

    const QString folder = fixture.folder(QStringLiteral("shop"));
    QSignalSpy changed(&model, &SettingsViewModel::forwardedChanged);
    model.projectDirectoryChosen(QUrl::fromLocalFile(folder));
    QTRY_COMPARE(model.projectDirectoryPath(), environment->projectDirectory().value_or(QString()));
    QVERIFY(model.hasProjectDirectory());
    QVERIFY(log.contains(QStringLiteral("Selected folder: ") + folder));
    QVERIFY(log.contains(QStringLiteral("After setProjectDirectory, URL is: ") + model.projectDirectoryPath()));
    QVERIFY(!changed.isEmpty());

    model.clearProjectDirectory();
    QTRY_VERIFY(!model.hasProjectDirectory());
}

void TestSettingsViewModel::descriptionsFollowValues()
{
    EnvironmentFixture fixture;
    auto environment = fixture.make();
    SettingsViewModel model(fixture.settings, environment.get(), environment->workspaceManager());
    model.setUserMode(UserMode::admin);
    QCOMPARE(model.userModeTitle(), QStringLiteral("Claude can access files anywhere on your system"));
    model.setUserMode(UserMode::default_);
    QCOMPARE(model.userModeTitle(), QStringLiteral("Claude is restricted to the project directory only"));
    // A style the picker does not offer is still described.
    environment->setLayoutStyle(LayoutStyle::solidSnake);
    QCOMPARE(model.layoutStyleDescription(), QStringLiteral("Just like calling Campbell."));
    QCOMPARE(model.layoutStyleSymbol(), QStringLiteral("antenna.radiowaves.left.and.right"));
    model.setPanelLayout(PanelLayout::spotlight);
    QCOMPARE(model.panelLayoutDescription(), QStringLiteral("Minimal centered chat panel. Project explorer is hidden."));
    QCOMPARE(SettingsViewModel::localeOptions().size(), 7);
    QCOMPARE(SettingsViewModel::localeOptions().first().toMap().value("name"), QVariant("English"));
    QCOMPARE(SettingsViewModel::localeOptions().last().toMap().value("name"), QVariant("Hebrew"));
}

// Run as root, the Mode tab offers Default only and says why.
void TestSettingsViewModel::adminModeIsNotOfferedToRoot()
{
    EnvironmentFixture fixture;
    assumeRunsAsRoot(true);
    const QVariantList options = SettingsViewModel::userModeOptions();
    const QString notice = SettingsViewModel(fixture.settings, nullptr, nullptr).userModeNotice();
    assumeRunsAsRoot(false);
    QCOMPARE(options.size(), 1);
    QCOMPARE(options.first().toMap().value(QStringLiteral("value")).toInt(), int(UserMode::default_));
    QVERIFY2(notice.startsWith(QStringLiteral("Admin mode is not available while Velmo runs as root")), qPrintable(notice));
    QCOMPARE(SettingsViewModel::userModeOptions().size(), 2);
}

VELMO_TEST_MAIN(TestSettingsViewModel)
#include "tst_settings_view_model.moc"
#include "core/UserProfile.h"

