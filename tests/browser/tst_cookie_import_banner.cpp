// The cookie import banner's states over a scripted import: instructions
// without a file, progress, the count on success, the error text, and every
// way the browser set-up ends (skip, the success delay, the banner leaving).
#include "browser/CookieImportBanner.h"

#include <QSignalSpy>
#include <QtTest>

using namespace velmo;
using State = CookieImportBanner::State;

Q_DECLARE_METATYPE(velmo::CookieImportResult)

namespace {
// A scripted exported file and import; a failing import keeps the file unless told.
struct ScriptedImport {
    bool hasFile = false;
    CookieImportResult result;
    bool consumesFileOnFailure = false;
    int runs = 0;

    CookieImportHooks hooks()
    {
        return {[this] { return hasFile; }, [this] {
                    ++runs;
                    if (result.success || consumesFileOnFailure)
                        hasFile = false;
                    return result;
                }};
    }
};

struct Fixture {
    ScriptedImport import;
    BrowserPanelModel panel{nullptr};
    int stores = 0;
    Fixture()
    {
        panel.setCookieImport(import.hooks());
        panel.setBrowserSetupStore([this] { ++stores; });
    }
};
} // namespace

class TstCookieImportBanner : public QObject {
    Q_OBJECT
private slots:
    void importOutcomes_data();
    void importOutcomes();
    void noFileShowsInstructionsUntilOneArrives();
    void retryAfterAnEmptyImportShowsInstructions();
    void skipEndsTheSetupAndKeepsTheState_data();
    void skipEndsTheSetupAndKeepsTheState();
    void successEndsTheSetupAfterTheDelay();
    void successEndsTheSetupWhenTheBannerLeaves();
    void importOutlivesTheBanner();
};

void TstCookieImportBanner::importOutcomes_data()
{
    QTest::addColumn<CookieImportResult>("result");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("errorText");
    QTest::newRow("success") << CookieImportResult{true, 12, {}} << int(State::success) << 12 << QString();
    QTest::newRow("bad file") << CookieImportResult{false, 0, QStringLiteral("Invalid cookie file format")}
                              << int(State::error) << 0 << QStringLiteral("Invalid cookie file format");
    QTest::newRow("no text") << CookieImportResult{false, 0, {}} << int(State::error) << 0 << QStringLiteral("Unknown error");
}

void TstCookieImportBanner::importOutcomes()
{
    QFETCH(CookieImportResult, result);
    QFETCH(int, state);
    QFETCH(int, count);
    QFETCH(QString, errorText);
    Fixture f;
    f.import.hasFile = true;
    f.import.result = result;
    CookieImportBanner banner;
    banner.setPanel(&f.panel);
    QCOMPARE(banner.state(), State::idle);

    banner.startImport();
    QCOMPARE(banner.state(), State::importing);
    banner.startImport(); // no second import while one runs
    QTRY_VERIFY(banner.state() != State::importing);
    QCOMPARE(f.import.runs, 1);
    QCOMPARE(int(banner.state()), state);
    QCOMPARE(banner.importedCount(), count);
    QCOMPARE(banner.errorText(), errorText);
}

void TstCookieImportBanner::noFileShowsInstructionsUntilOneArrives()
{
    Fixture f;
    CookieImportBanner banner;
    banner.setPanel(&f.panel);
    banner.startImport();
    QCOMPARE(banner.state(), State::instructions);
    banner.startImport(); // "Try Again", still no file
    QCOMPARE(banner.state(), State::instructions);
    QCOMPARE(f.import.runs, 0);

    f.import.hasFile = true;
    f.import.result = {true, 3, {}};
    banner.startImport();
    QCOMPARE(banner.state(), State::importing);
    QTRY_COMPARE(banner.state(), State::success);
    QCOMPARE(banner.importedCount(), 3);
}

void TstCookieImportBanner::retryAfterAnEmptyImportShowsInstructions()
{
    Fixture f;
    f.import.hasFile = true;
    f.import.consumesFileOnFailure = true;
    f.import.result = {false, 0, QStringLiteral("No cookies could be imported")};
    CookieImportBanner banner;
    banner.setPanel(&f.panel);
    banner.startImport();
    QTRY_COMPARE(banner.state(), State::error);
    banner.startImport(); // "Retry": the file is gone
    QCOMPARE(banner.state(), State::instructions);
    QVERIFY(!f.panel.browserSetup());
}

void TstCookieImportBanner::skipEndsTheSetupAndKeepsTheState_data()
{
    QTest::addColumn<bool>("hasFile");
    QTest::addColumn<int>("state");
    QTest::newRow("idle") << false << int(State::idle);
    QTest::newRow("instructions") << false << int(State::instructions);
    QTest::newRow("error") << true << int(State::error);
}

void TstCookieImportBanner::skipEndsTheSetupAndKeepsTheState()
{
    QFETCH(int, state);
    QFETCH(bool, hasFile);
    Fixture f;
    f.import.hasFile = hasFile;
    f.import.result = {false, 0, QStringLiteral("Could not read cookie file")};
    CookieImportBanner banner;
    banner.setPanel(&f.panel);
    if (state != int(State::idle))
        banner.startImport();
    QTRY_COMPARE(int(banner.state()), state);

    QSignalSpy setup(&f.panel, &BrowserPanelModel::browserSetupChanged);
    banner.skip();
    QVERIFY(f.panel.browserSetup());
    QCOMPARE(setup.count(), 1);
    QCOMPARE(f.stores, 1);
    QCOMPARE(int(banner.state()), state);
}

void TstCookieImportBanner::successEndsTheSetupAfterTheDelay()
{
    Fixture f;
    f.import.hasFile = true;
    f.import.result = {true, 5, {}};
    CookieImportBanner banner;
    banner.setPanel(&f.panel);
    banner.setSuccessDismissDelay(100);
    banner.startImport();
    QTRY_COMPARE(banner.state(), State::success);
    QVERIFY(!f.panel.browserSetup());
    QTRY_VERIFY(f.panel.browserSetup());
    QCOMPARE(f.stores, 1);
}

void TstCookieImportBanner::successEndsTheSetupWhenTheBannerLeaves()
{
    Fixture f;
    f.import.hasFile = true;
    f.import.result = {true, 5, {}};
    {
        CookieImportBanner banner;
        banner.setPanel(&f.panel);
        banner.startImport();
        QTRY_COMPARE(banner.state(), State::success);
        QVERIFY(!f.panel.browserSetup());
    }
    QVERIFY(f.panel.browserSetup());
    QCOMPARE(f.stores, 1);
}

void TstCookieImportBanner::importOutlivesTheBanner()
{
    Fixture f;
    f.import.hasFile = true;
    f.import.result = {true, 2, {}};
    {
        CookieImportBanner banner;
        banner.setPanel(&f.panel);
        banner.startImport();
    }
    QTRY_COMPARE(f.import.runs, 1);
    QVERIFY(!f.import.hasFile);
    // Only a banner that saw the success ends the set-up.
    QVERIFY(!f.panel.browserSetup());
}

QTEST_GUILESS_MAIN(TstCookieImportBanner)
#include "tst_cookie_import_banner.moc"
