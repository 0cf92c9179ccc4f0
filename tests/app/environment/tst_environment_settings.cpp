// The environment's settings: keys, defaults, ill-typed values and write-through.
#include "support/TestEnvironment.h"

#include "core/SettingsStore.h"
#include "app/environment/AppEnvironmentSettings.h"
#include "core/UserProfile.h"

#include <QTemporaryDir>

using namespace velmo;

namespace {

struct Fixture {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("settings.json"));
    std::unique_ptr<SettingsStore> store = std::make_unique<SettingsStore>(path);

    std::unique_ptr<AppEnvironmentSettings> read()
    {
        auto settings = std::make_unique<AppEnvironmentSettings>(*store);
        settings->readAll();
        return settings;
    }
    // A second start: a fresh store object on the same file.
    std::unique_ptr<AppEnvironmentSettings> restart()
    {
        store = std::make_unique<SettingsStore>(path);
        return read();
    }
};

} // namespace

class TestEnvironmentSettings : public QObject {
    Q_OBJECT
private slots:
    // Admin mode as a user who may use it; as root it is not offered (tst_environment_settings).
    void initTestCase() { velmo::assumeRunsAsRoot(false); }
    void emptySettingsGiveEveryDefault()
    {
        qunsetenv("VELMO_PROJECT_PATH");
        Fixture f;
        const auto s = f.read();
        QCOMPARE(s->persistChats(), true);
        QCOMPARE(s->chatCutoffLimit(), 10);
        QCOMPARE(s->enableAutoSummarization(), true);
        QCOMPARE(s->enableFileViewer(), true);
        QCOMPARE(s->developerMode(), true);
        QCOMPARE(s->playCompletionSound(), true);
        QCOMPARE(s->enableAnalytics(), true);
        QCOMPARE(s->panelLayout(), PanelLayout::fullHeight);
        QCOMPARE(s->layoutStyle(), LayoutStyle::deepOcean);
        QCOMPARE(s->browserSetup(), false);
        QCOMPARE(s->autoReclaimPorts(), true);
        QCOMPARE(s->localRelayEnabled(), false);
        QCOMPARE(s->cloudRelayEnabled(), true);
        QCOMPARE(s->cloudRelayAutoReconnect(), true);
        QCOMPARE(s->selectedLocale(), AppLocale::en);
        QCOMPARE(s->selectedProvider(), AIProvider::claude);
        QCOMPARE(s->selectedModel(), std::nullopt);
        QCOMPARE(s->userMode(), UserMode::default_);
        QCOMPARE(s->isAISetupComplete(), false);
        QCOMPARE(s->velmoProjectPath(), QDir::homePath() + QStringLiteral("/Projects/velmo"));
        // Reading never writes a default back.
        QVERIFY(f.store->keys().isEmpty());
    }

    void storedValuesAndIllTypedOnes_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("cutoff 0 reads 10") << "chatCutoffLimit" << QVariant(0) << "chatCutoffLimit" << QVariant(qint64(10));
        QTest::newRow("cutoff 3") << "chatCutoffLimit" << QVariant(3) << "chatCutoffLimit" << QVariant(qint64(3));
        QTest::newRow("cutoff -1") << "chatCutoffLimit" << QVariant(-1) << "chatCutoffLimit" << QVariant(qint64(-1));
        QTest::newRow("cutoff text") << "chatCutoffLimit" << QVariant(QStringLiteral("x")) << "chatCutoffLimit" << QVariant(qint64(10));
        QTest::newRow("file viewer text") << "enableFileViewer" << QVariant(QStringLiteral("no")) << "enableFileViewer" << QVariant(true);
        QTest::newRow("browser setup text") << "browserSetup" << QVariant(QStringLiteral("yes")) << "browserSetup" << QVariant(false);
        QTest::newRow("analytics off") << "enableAnalytics" << QVariant(false) << "enableAnalytics" << QVariant(false);
        QTest::newRow("local relay on") << "relay.local.enabled" << QVariant(true) << "localRelayEnabled" << QVariant(true);
        QTest::newRow("cloud relay list") << "relay.cloud.enabled" << QVariant(QVariantList{1}) << "cloudRelayEnabled" << QVariant(true);
        QTest::newRow("provider codex") << "selectedAIProvider" << QVariant(QStringLiteral("codex")) << "selectedProvider" << QVariant::fromValue(AIProvider::codex);
        QTest::newRow("provider Codex") << "selectedAIProvider" << QVariant(QStringLiteral("Codex")) << "selectedProvider" << QVariant::fromValue(AIProvider::claude);
        QTest::newRow("mode admin") << "userMode" << QVariant(QStringLiteral("admin")) << "userMode" << QVariant::fromValue(UserMode::admin);
        QTest::newRow("mode Admin") << "userMode" << QVariant(QStringLiteral("Admin")) << "userMode" << QVariant::fromValue(UserMode::default_);
        QTest::newRow("model sonnet") << "selectedAIModel" << QVariant(QStringLiteral("sonnet")) << "selectedModel" << QVariant(QStringLiteral("sonnet"));
        QTest::newRow("model other") << "selectedAIModel" << QVariant(QStringLiteral("gpt")) << "selectedModel" << QVariant(QString());
        QTest::newRow("locale pt") << "velmo.settings.locale" << QVariant(QStringLiteral("pt")) << "selectedLocale" << QVariant::fromValue(AppLocale::pt);
        QTest::newRow("locale pt-BR") << "velmo.settings.locale" << QVariant(QStringLiteral("pt-BR")) << "selectedLocale" << QVariant::fromValue(AppLocale::en);
        QTest::newRow("layout zen") << "panelLayout" << QVariant(QStringLiteral("zen")) << "panelLayout" << QVariant::fromValue(PanelLayout::zen);
        QTest::newRow("layout number") << "panelLayout" << QVariant(3) << "panelLayout" << QVariant::fromValue(PanelLayout::fullHeight);
        QTest::newRow("style matrix") << "layoutStyle" << QVariant(QStringLiteral("matrix")) << "layoutStyle" << QVariant::fromValue(LayoutStyle::matrix);
        QTest::newRow("style unknown") << "layoutStyle" << QVariant(QStringLiteral("Matrix")) << "layoutStyle" << QVariant::fromValue(LayoutStyle::deepOcean);
        QTest::newRow("setup true") << "isClaudeSetupComplete" << QVariant(true) << "isAISetupComplete" << QVariant(true);
        QTest::newRow("setup YES text") << "isClaudeSetupComplete" << QVariant(QStringLiteral("YES")) << "isAISetupComplete" << QVariant(true);
        QTest::newRow("setup list") << "isClaudeSetupComplete" << QVariant(QVariantList{}) << "isAISetupComplete" << QVariant(false);
    }
    void storedValuesAndIllTypedOnes()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QString, property);
        QFETCH(QVariant, expected);
        Fixture f;
        f.store->setValue(key, stored);
        const auto s = f.restart();
        QCOMPARE(s->property(property.toLatin1().constData()), expected);
        QCOMPARE(f.store->value(key), stored); // an unreadable value stays untouched
    }

    void projectPathResolution_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("environment");
        QTest::addColumn<QString>("expected");
        const QString fallback = QDir::homePath() + QStringLiteral("/Projects/velmo");
        QTest::newRow("stored wins") << QVariant(QStringLiteral("/srv/p")) << "/env/p" << "/srv/p";
        QTest::newRow("empty stored, environment") << QVariant(QString()) << "/env/p" << "/env/p";
        QTest::newRow("empty stored, no environment") << QVariant(QString()) << QString() << fallback;
        QTest::newRow("nothing") << QVariant() << QString() << fallback;
    }
    void projectPathResolution()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, environment);
        QFETCH(QString, expected);
        Fixture f;
        if (stored.isValid())
            f.store->setValue(QStringLiteral("velmoProjectPath"), stored);
        if (environment.isEmpty())
            qunsetenv("VELMO_PROJECT_PATH");
        else
            qputenv("VELMO_PROJECT_PATH", environment.toUtf8());
        const auto s = f.restart();
        qunsetenv("VELMO_PROJECT_PATH");
        QCOMPARE(s->velmoProjectPath(), expected);
        QCOMPARE(f.store->value(QStringLiteral("velmoProjectPath")), stored); // resolved, never written
    }

    void assignmentsWriteThroughAndSurviveARestart()
    {
        Fixture f;
        auto s = f.read();
        s->setChatCutoffLimit(0);
        s->setBrowserSetup(true);
        s->setLocalRelayEnabled(true);
        s->setPanelLayout(PanelLayout::docked);
        s->setLayoutStyle(LayoutStyle::roseGold);
        s->setSelectedLocale(AppLocale::he);
        s->setUserMode(UserMode::admin);
        s->setSelectedProvider(AIProvider::codex);
        s->setSelectedModel(AIModel::opus);
        s->setAISetupComplete(true);
        s->setVelmoProjectPath(QStringLiteral("/work/p"));
        QCOMPARE(f.store->value(QStringLiteral("chatCutoffLimit")).toLongLong(), 0); // 0 is written as 0...
        QCOMPARE(f.store->value(QStringLiteral("relay.local.enabled")), QVariant(true));
        QCOMPARE(f.store->value(QStringLiteral("selectedAIProvider")), QVariant(QStringLiteral("codex")));
        QCOMPARE(f.store->value(QStringLiteral("isClaudeSetupComplete")), QVariant(true));
        s = f.restart();
        QCOMPARE(s->chatCutoffLimit(), 10); // ...and reads as 10
        QCOMPARE(s->browserSetup(), true);
        QCOMPARE(s->localRelayEnabled(), true);
        QCOMPARE(s->panelLayout(), PanelLayout::docked);
        QCOMPARE(s->layoutStyle(), LayoutStyle::roseGold);
        QCOMPARE(s->selectedLocale(), AppLocale::he);
        QCOMPARE(s->userMode(), UserMode::admin);
        QCOMPARE(s->selectedProvider(), AIProvider::codex);
        QCOMPARE(s->selectedModel(), std::optional(AIModel::opus));
        QCOMPARE(s->isAISetupComplete(), true);
        QCOMPARE(s->velmoProjectPath(), QStringLiteral("/work/p"));
    }

    // Run as root, Admin would have `claude` refuse every turn: a stored
    // Admin runs as Default and says so, and choosing Admin keeps Default.
    void adminModeIsNotAvailableToRoot_data()
    {
        QTest::addColumn<bool>("storedBeforeStart");
        QTest::newRow("stored by a run as a user") << true;
        QTest::newRow("chosen in the Mode tab") << false;
    }
    void adminModeIsNotAvailableToRoot()
    {
        QFETCH(bool, storedBeforeStart);
        Fixture f;
        if (storedBeforeStart)
            f.store->setValue(QStringLiteral("userMode"), QStringLiteral("admin"));
        velmo::assumeRunsAsRoot(true);
        auto s = f.read();
        if (!storedBeforeStart)
            s->setUserMode(UserMode::admin);
        const UserMode mode = s->userMode();
        const QString notice = s->userModeNotice();
        velmo::assumeRunsAsRoot(false);
        QCOMPARE(mode, UserMode::default_);
        QCOMPARE(f.store->stringValue(QStringLiteral("userMode")), storedBeforeStart ? QStringLiteral("admin") : QStringLiteral("default"));
        if (storedBeforeStart)
            QCOMPARE(notice, QStringLiteral("Your Admin mode runs as Default. Admin mode is not available while Velmo runs as "
                                            "root: Claude refuses to skip its permission checks for root. Agents run in Default mode."));
        // Run as a user again, the stored choice holds.
        QCOMPARE(f.restart()->userMode(), storedBeforeStart ? UserMode::admin : UserMode::default_);
    }

    void clearingTheModelRemovesItsKey()
    {
        Fixture f;
        auto s = f.read();
        s->setSelectedModel(AIModel::haiku);
        QVERIFY(f.store->contains(QStringLiteral("selectedAIModel")));
        s->setSelectedModel(std::nullopt);
        QVERIFY(!f.store->contains(QStringLiteral("selectedAIModel")));
        QCOMPARE(f.restart()->selectedModel(), std::nullopt);
    }

    // Each property announces itself alone, so a view bound to one is not
    // re-evaluated for every other setting.
    void propertiesNotifyOnTheirOwnSignal_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("bool") << "playCompletionSound" << QVariant(false);
        QTest::newRow("relay bool") << "cloudRelayAutoReconnect" << QVariant(false);
        QTest::newRow("number") << "chatCutoffLimit" << QVariant(qint64(25));
        QTest::newRow("enum") << "layoutStyle" << QVariant::fromValue(LayoutStyle::solidSnake);
        QTest::newRow("enum from a view's number") << "panelLayout" << QVariant(int(PanelLayout::docked));
        QTest::newRow("provider") << "selectedProvider" << QVariant::fromValue(AIProvider::codex);
        QTest::newRow("model") << "selectedModel" << QVariant(QStringLiteral("haiku"));
        QTest::newRow("path") << "velmoProjectPath" << QVariant(QStringLiteral("/srv/velmo"));
        QTest::newRow("setup flag") << "isAISetupComplete" << QVariant(true);
    }
    void propertiesNotifyOnTheirOwnSignal()
    {
        QFETCH(QString, property);
        QFETCH(QVariant, value);
        Fixture f;
        auto s = f.read();
        const QMetaObject* meta = s->metaObject();
        const QMetaProperty changed = meta->property(meta->indexOfProperty(property.toLatin1().constData()));
        QVERIFY(changed.hasNotifySignal());
        QVERIFY2(changed.notifySignal().name() == property.toLatin1() + "Changed", changed.notifySignal().name().constData());
        QList<QSignalSpy*> spies;
        for (int i = AppEnvironmentSettings::staticMetaObject.propertyOffset(); i < meta->propertyCount(); ++i)
            spies.append(new QSignalSpy(s.get(), meta->property(i).notifySignal()));
        QVERIFY(changed.write(s.get(), value));
        QVariant expected = value; // a view writes an enumeration as its number
        QVERIFY(expected.convert(changed.metaType()));
        QCOMPARE(changed.read(s.get()), expected);
        int announced = 0;
        for (QSignalSpy* spy : spies)
            announced += int(spy->size());
        qDeleteAll(spies);
        QCOMPARE(announced, 1);
    }

    void enumPropertiesTakeTheirKeys()
    {
        Fixture f;
        auto s = f.read();
        QSignalSpy changed(s.get(), &AppEnvironmentSettings::layoutStyleChanged);
        QVERIFY(s->setProperty("layoutStyle", QStringLiteral("solidSnake")));
        QCOMPARE(s->layoutStyle(), LayoutStyle::solidSnake);
        s->setProperty("layoutStyle", QStringLiteral("nope")); // unknown texts change nothing
        QCOMPARE(s->layoutStyle(), LayoutStyle::solidSnake);
        QCOMPARE(changed.size(), 1);
    }

    void selectedModelIsANullStringWhenNoneIsChosen()
    {
        Fixture f;
        auto s = f.read();
        QVERIFY(s->property("selectedModel").toString().isNull());
        s->setSelectedModel(AIModel::opus);
        QCOMPARE(s->property("selectedModel").toString(), QStringLiteral("opus"));
        s->setProperty("selectedModel", QString());
        QCOMPARE(s->selectedModel(), std::nullopt);
        QVERIFY(s->property("selectedModel").toString().isNull());
    }

    void layoutHotkeyCycle()
    {
        PanelLayout layout = PanelLayout::fullHeight;
        QList<PanelLayout> seen;
        for (int i = 0; i < 5; ++i)
            seen << (layout = nextInHotkeyCycle(layout));
        QCOMPARE(seen, (QList<PanelLayout>{PanelLayout::zen, PanelLayout::spotlight, PanelLayout::docked,
                           PanelLayout::fullHeight, PanelLayout::zen}));
        QCOMPARE(nextInHotkeyCycle(PanelLayout::compact), PanelLayout::fullHeight);
    }
};

VELMO_TEST_MAIN(TestEnvironmentSettings)
#include "tst_environment_settings.moc"
