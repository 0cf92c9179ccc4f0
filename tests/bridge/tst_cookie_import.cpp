// Import of the exported cookie file into the browser's cookie store.
#include "bridge/CookieImportService.h"
#include "bridge/ExportedCookieFile.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <unistd.h>

using namespace velmo;

namespace {

class RecordingSink : public CookieSink {
public:
    QList<QNetworkCookie> stored;
    QList<QNetworkCookie> existing;
    void setCookie(const QNetworkCookie& cookie) override { stored.append(cookie); }
    QList<QNetworkCookie> allCookies() const override { return existing + stored; }
};

QByteArray cookieJson(const QByteArray& extra = {})
{
    return R"({"name":"sessionid","value":"s3cr3t","domain":".instagram.com","path":"/","secure":true,"httpOnly":true)"
           + extra + "}";
}

QByteArray fileJson(const QByteArray& cookies)
{
    return R"({"exportedAt":"2025-03-01T10:00:00Z","source":"chrome","cookies":[)" + cookies + "]}";
}

void writeExport(const QByteArray& contents)
{
    QDir().mkpath(QDir::homePath() + "/.velmo");
    QFile file(CookieImportService::exportedCookieFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}

} // namespace

class TestCookieImport : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QFile::remove(CookieImportService::exportedCookieFilePath()); }
    void convertsCookiesKeepingTheirFlags_data();
    void convertsCookiesKeepingTheirFlags();
    void rejectsInvalidFilesAndKeepsThem_data();
    void rejectsInvalidFilesAndKeepsThem();
    void importsAndDeletesTheFile();
    void emptyListIsNoImportButDeletesTheFile();
    void refusesLinksDirectoriesAndLargeFiles();
};

void TestCookieImport::convertsCookiesKeepingTheirFlags_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<bool>("sessionCookie");
    QTest::addColumn<qint64>("expiryMs");
    QTest::addColumn<int>("sameSite");
    QTest::newRow("no expiry") << QByteArray() << true << qint64(0) << int(QNetworkCookie::SameSite::Default);
    QTest::newRow("null expiry, lax") << QByteArray(R"(,"expirationDate":null,"sameSite":"lax")") << true << qint64(0)
                                      << int(QNetworkCookie::SameSite::Lax);
    QTest::newRow("zero expiry") << QByteArray(R"(,"expirationDate":0)") << true << qint64(0)
                                 << int(QNetworkCookie::SameSite::Default);
    QTest::newRow("negative expiry") << QByteArray(R"(,"expirationDate":-5)") << true << qint64(0)
                                     << int(QNetworkCookie::SameSite::Default);
    QTest::newRow("fractional expiry, strict") << QByteArray(R"(,"expirationDate":1900000000.25,"sameSite":"strict")")
                                               << false << qint64(1900000000250) << int(QNetworkCookie::SameSite::Strict);
    QTest::newRow("year 9999") << QByteArray(R"(,"expirationDate":253402300799)") << false << qint64(253402300799000)
                               << int(QNetworkCookie::SameSite::Default);
    QTest::newRow("far-future expiry") << QByteArray(R"(,"expirationDate":1e16)") << false << qint64(253402300799000)
                                       << int(QNetworkCookie::SameSite::Default);
    QTest::newRow("expiry past every integer") << QByteArray(R"(,"expirationDate":1e300)") << false
                                               << qint64(253402300799000) << int(QNetworkCookie::SameSite::Default);
    QTest::newRow("no_restriction") << QByteArray(R"(,"sameSite":"no_restriction")") << true << qint64(0)
                                    << int(QNetworkCookie::SameSite::None);
}

void TestCookieImport::convertsCookiesKeepingTheirFlags()
{
    QFETCH(QByteArray, extra);
    QFETCH(bool, sessionCookie);
    QFETCH(qint64, expiryMs);
    QFETCH(int, sameSite);
    const auto file = ExportedCookieFile::decode(fileJson(cookieJson(extra)));
    QVERIFY2(file.ok(), qPrintable(file.ok() ? QString() : file.error()));
    const auto cookie = makeNetworkCookie(file.value().cookies.first());
    QVERIFY(cookie);
    QCOMPARE(cookie->domain(), QStringLiteral(".instagram.com"));
    QVERIFY(cookie->isSecure());
    QVERIFY(cookie->isHttpOnly());
    QCOMPARE(cookie->isSessionCookie(), sessionCookie);
    if (!sessionCookie)
        QCOMPARE(cookie->expirationDate().toMSecsSinceEpoch(), expiryMs);
    QCOMPARE(int(cookie->sameSitePolicy()), sameSite);
}

void TestCookieImport::rejectsInvalidFilesAndKeepsThem_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::newRow("not JSON") << QByteArray("cookies!");
    QTest::newRow("no source") << QByteArray(R"({"exportedAt":"x","cookies":[]})");
    QTest::newRow("cookie without httpOnly")
        << fileJson(R"({"name":"a","value":"b","domain":"d","path":"/","secure":false})");
    QTest::newRow("secure as 1") << fileJson(R"({"name":"a","value":"b","domain":"d","path":"/","secure":1,"httpOnly":false})");
    QTest::newRow("expiry as text") << fileJson(cookieJson(R"(,"expirationDate":"soon")"));
}

void TestCookieImport::rejectsInvalidFilesAndKeepsThem()
{
    QFETCH(QByteArray, contents);
    writeExport(contents);
    RecordingSink sink;
    const CookieImportResult result = CookieImportService::importCookies(sink);
    QCOMPARE(result.success, false);
    QCOMPARE(result.error, std::optional<QString>("Invalid cookie file format"));
    QVERIFY(sink.stored.isEmpty());
    QVERIFY(QFile::exists(CookieImportService::exportedCookieFilePath()));
}

void TestCookieImport::importsAndDeletesTheFile()
{
    const QByteArray nameless = R"({"name":"","value":"x","domain":"a.example","path":"/","secure":false,"httpOnly":false})";
    writeExport(fileJson(cookieJson() + "," + nameless + ","
                         + R"({"name":"csrftoken","value":"t","domain":"www.instagram.com","path":"/","secure":false,"httpOnly":false,"extra":1})"));
    QVERIFY(CookieImportService::hasExportedCookieFile());
    RecordingSink sink;
    const CookieImportResult result = CookieImportService::importCookies(sink);
    QCOMPARE(result.success, true);
    QCOMPARE(result.count, 2);
    QCOMPARE(result.error, std::nullopt);
    QCOMPARE(sink.stored.at(1).domain(), QStringLiteral("www.instagram.com"));
    QVERIFY(!CookieImportService::hasExportedCookieFile());

    // A second import finds nothing.
    QCOMPARE(CookieImportService::importCookies(sink).error, std::optional<QString>("Could not read cookie file"));
}

void TestCookieImport::emptyListIsNoImportButDeletesTheFile()
{
    writeExport(fileJson({}));
    RecordingSink sink;
    const CookieImportResult result = CookieImportService::importCookies(sink);
    QCOMPARE(result.success, false);
    QCOMPARE(result.count, 0);
    QCOMPARE(result.error, std::optional<QString>("No cookies could be imported"));
    QVERIFY(!CookieImportService::hasExportedCookieFile());
}

void TestCookieImport::refusesLinksDirectoriesAndLargeFiles()
{
    const QString path = CookieImportService::exportedCookieFilePath();
    RecordingSink sink;

    // A link to a valid export elsewhere is not followed.
    const QString elsewhere = QDir::homePath() + "/elsewhere.json";
    QFile other(elsewhere);
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write(fileJson(cookieJson()));
    other.close();
    QDir().mkpath(QDir::homePath() + "/.velmo");
    QVERIFY(QFile::link(elsewhere, path));
    QCOMPARE(CookieImportService::importCookies(sink).error, std::optional<QString>("Could not read cookie file"));
    QVERIFY(QFile::exists(elsewhere));
    QFile::remove(path);

    // A directory at the path exists but cannot be read.
    QVERIFY(QDir().mkpath(path));
    QVERIFY(CookieImportService::hasExportedCookieFile());
    QCOMPARE(CookieImportService::importCookies(sink).error, std::optional<QString>("Could not read cookie file"));
    QDir(path).removeRecursively();

    // Four MiB or more is refused.
    writeExport(fileJson(cookieJson()) + QByteArray(CookieImportService::kMaxFileBytes, ' '));
    QCOMPARE(CookieImportService::importCookies(sink).error, std::optional<QString>("Could not read cookie file"));
    QVERIFY(sink.stored.isEmpty());
}

VELMO_TEST_MAIN(TestCookieImport)
#include "tst_cookie_import.moc"
