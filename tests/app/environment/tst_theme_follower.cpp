// The theme follows the environment's layout style: at start, on every change,
// and with deepOcean for a missing or unknown stored style.
#include "support/TestEnvironment.h"

#include "core/SettingsStore.h"
#include "app/environment/AppEnvironmentSettings.h"
#include "app/environment/ThemeFollower.h"
#include "ui/theme/StylePalette.h"
#include "ui/theme/Theme.h"

#include <QSignalSpy>
#include <QTemporaryDir>

using namespace velmo;

namespace {

struct Fixture {
    QTemporaryDir dir;
    SettingsStore store{dir.filePath(QStringLiteral("settings.json"))};
    AppEnvironmentSettings settings{store};
    Theme theme{nullptr};
};

} // namespace

class TestThemeFollower : public QObject {
    Q_OBJECT
private slots:
    void startsOnTheStoredStyle_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: nothing stored
        QTest::addColumn<LayoutStyle>("expected");
        QTest::newRow("missing") << QVariant() << LayoutStyle::deepOcean;
        QTest::newRow("unknown") << QVariant(QStringLiteral("sunset")) << LayoutStyle::deepOcean;
        QTest::newRow("wrong case") << QVariant(QStringLiteral("Matrix")) << LayoutStyle::deepOcean;
        QTest::newRow("not text") << QVariant(3) << LayoutStyle::deepOcean;
        QTest::newRow("roseGold") << QVariant(QStringLiteral("roseGold")) << LayoutStyle::roseGold;
    }
    void startsOnTheStoredStyle()
    {
        QFETCH(QVariant, stored);
        QFETCH(LayoutStyle, expected);
        Fixture f;
        // Start the theme elsewhere, so that following must move it.
        f.theme.setLayoutStyle(LayoutStyle::neutralGlass);
        if (stored.isValid())
            f.store.setValue(QLatin1String(AppEnvironmentSettings::kLayoutStyleKey), stored);
        f.settings.readAll();
        followLayoutStyle(f.settings, f.theme);
        QCOMPARE(f.theme.layoutStyle(), expected);
        QCOMPARE(f.theme.panelBackground(), stylePalette(expected).panelBackground);
    }

    void changingTheSettingRecoloursTheTheme()
    {
        Fixture f;
        f.settings.readAll();
        followLayoutStyle(f.settings, f.theme);
        QSignalSpy changed(&f.theme, &Theme::layoutStyleChanged);
        f.settings.setLayoutStyle(LayoutStyle::matrix);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(f.theme.layoutStyle(), LayoutStyle::matrix);
        QCOMPARE(f.theme.cardBorder(), stylePalette(LayoutStyle::matrix).cardBorder);
        QVERIFY(f.theme.hasGlow());

        f.settings.setLayoutStyle(LayoutStyle::liquidGlass);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(f.theme.graphPalette().first().value<QColor>(), stylePalette(LayoutStyle::liquidGlass).graphPalette.first());
        QVERIFY(!f.theme.hasGlow());
    }

    void aReadOfTheStoreReachesTheTheme()
    {
        // A factory reset reads the settings again after the theme follows them.
        Fixture f;
        f.store.setValue(QLatin1String(AppEnvironmentSettings::kLayoutStyleKey), QStringLiteral("solidSnake"));
        f.settings.readAll();
        followLayoutStyle(f.settings, f.theme);
        QCOMPARE(f.theme.layoutStyle(), LayoutStyle::solidSnake);
        f.store.remove(QLatin1String(AppEnvironmentSettings::kLayoutStyleKey));
        f.settings.readAll();
        QCOMPARE(f.theme.layoutStyle(), LayoutStyle::deepOcean);
    }
};

VELMO_GUI_TEST_MAIN(TestThemeFollower)
#include "tst_theme_follower.moc"
