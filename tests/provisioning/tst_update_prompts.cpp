// The rules of the update banner (text, "Update" button, 24-hour dismissal on
// an injected clock) and of the blocking screen's download address.
#include "core/SettingsStore.h"
#include "provisioning/UpdateBannerModel.h"
#include "provisioning/UpdateRequiredModel.h"
#include "support/TestEnvironment.h"

#include <QTemporaryDir>

using namespace velmo;

namespace {

const QDateTime kNow = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
const QUrl kReleasePage("https://velmo.example/download");

VersionConfig configWith(const QString& url, std::optional<QString> message = std::nullopt)
{
    return VersionConfig{"2.0.0", "1.0.0", url, std::move(message), std::nullopt};
}

} // namespace

class TestUpdatePrompts : public QObject {
    Q_OBJECT
private slots:
    void dismissalWindow_data();
    void dismissalWindow();
    void dismissingStoresTheTimeForEveryBanner();
    void messageFallsBackToTheFixedText();
    void updateButtonOnlyForHttps_data();
    void updateButtonOnlyForHttps();
    void downloadAddress_data();
    void downloadAddress();

private:
    QTemporaryDir m_dir;
};

void TestUpdatePrompts::dismissalWindow_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("shown");
    const double now = double(kNow.toSecsSinceEpoch());
    QTest::newRow("never dismissed") << QVariant() << true;
    QTest::newRow("stored zero") << QVariant(0.0) << true;
    QTest::newRow("23 hours ago") << QVariant(now - 23 * 3600) << false;
    QTest::newRow("25 hours ago") << QVariant(now - 25 * 3600) << true;
    QTest::newRow("clock set back: stored in the future") << QVariant(now + 3600) << false;
    QTest::newRow("stored as text") << QVariant("yesterday") << true;
}

void TestUpdatePrompts::dismissalWindow()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, shown);
    SettingsStore settings(m_dir.filePath(QString("%1.json").arg(QTest::currentDataTag())));
    if (stored.isValid())
        settings.setValue(UpdateBannerModel::kDismissedAtKey, stored);
    UpdateBannerModel banner(configWith("https://velmo.example/get"), &settings);
    banner.setClock([] { return kNow; });
    QVERIFY(banner.isShown());
    banner.appeared();
    QCOMPARE(banner.isShown(), shown);
}

void TestUpdatePrompts::dismissingStoresTheTimeForEveryBanner()
{
    SettingsStore settings(m_dir.filePath("dismiss.json"));
    UpdateBannerModel first(configWith("https://velmo.example/get"), &settings);
    first.setClock([] { return kNow; });
    QSignalSpy hidden(&first, &UpdateBannerModel::shownChanged);
    first.dismiss();
    QCOMPARE(first.isShown(), false);
    QCOMPARE(hidden.count(), 1);
    QCOMPARE(settings.doubleValue(UpdateBannerModel::kDismissedAtKey, 0), double(kNow.toSecsSinceEpoch()));

    // A banner for a newer version an hour later stays hidden too.
    VersionConfig newer = configWith("https://velmo.example/get");
    newer.latestVersion = "3.0.0";
    UpdateBannerModel second(newer, &settings);
    second.setClock([] { return kNow.addSecs(3600); });
    second.appeared();
    QCOMPARE(second.isShown(), false);
}

void TestUpdatePrompts::messageFallsBackToTheFixedText()
{
    SettingsStore settings(m_dir.filePath("message.json"));
    QCOMPARE(UpdateBannerModel(configWith("https://x.example"), &settings).messageText(),
        QString("A new version of VELMO is available."));
    QCOMPARE(UpdateBannerModel(configWith("https://x.example", QString("<b>v2</b> is out")), &settings).messageText(),
        QString("<b>v2</b> is out"));
}

void TestUpdatePrompts::updateButtonOnlyForHttps_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("offered");
    QTest::newRow("https") << "https://velmo.example/get" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("not an address") << "::not a url::" << false;
    QTest::newRow("plain http") << "http://velmo.example/get" << false;
    QTest::newRow("file") << "file:///usr/bin/xterm" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
}

void TestUpdatePrompts::updateButtonOnlyForHttps()
{
    QFETCH(QString, url);
    QFETCH(bool, offered);
    SettingsStore settings(m_dir.filePath("button.json"));
    UpdateBannerModel banner(configWith(url), &settings);
    QList<QUrl> opened;
    banner.setOpener([&](const QUrl& u) { opened.append(u); });
    QCOMPARE(banner.offersUpdate(), offered);
    banner.openUpdate();
    QCOMPARE(opened, offered ? QList<QUrl>{QUrl(url)} : QList<QUrl>());
    QVERIFY(banner.isShown());
}

void TestUpdatePrompts::downloadAddress_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QUrl>("opened");
    QTest::newRow("https from the service") << "https://velmo.example/get" << QUrl("https://velmo.example/get");
    QTest::newRow("empty") << "" << kReleasePage;
    QTest::newRow("plain http") << "http://velmo.example/get" << kReleasePage;
    QTest::newRow("file") << "file:///etc/passwd" << kReleasePage;
}

void TestUpdatePrompts::downloadAddress()
{
    QFETCH(QString, url);
    QFETCH(QUrl, opened);
    VersionConfig config = configWith(url);
    config.forceMessage = "Please update.";
    UpdateRequiredModel screen(config, kReleasePage);
    QList<QUrl> seen;
    screen.setOpener([&](const QUrl& u) { seen.append(u); });
    screen.openDownload();
    QCOMPARE(seen, QList<QUrl>{opened});
    QCOMPARE(screen.forceMessage(), QString("Please update."));
    QVERIFY(screen.versionLabel().startsWith(QString::fromUtf8("Velmo — ")));
}

VELMO_TEST_MAIN(TestUpdatePrompts)
#include "tst_update_prompts.moc"
