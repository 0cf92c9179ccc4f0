// The version manifest's strict format, the flags of a tool's version status,
// the Codex release notes and the update service's check against a release
// host on loopback.
#include "FakeReleaseHost.h"
#include "core/SettingsStore.h"
#include "provisioning/CLIUpdateService.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

using namespace velmo;
using test::FakeReleaseHost;

namespace {

using Opt = std::optional<QString>;

ProviderVersionInfo info(Opt recommended, Opt minimum, QStringList blocked = {})
{
    return ProviderVersionInfo{std::move(recommended), std::move(minimum), std::move(blocked)};
}

QByteArray release(const QByteArray& tag, const QByteArray& body, const QByteArray& published)
{
    return R"({"tag_name":")" + tag + R"(","body":")" + body + R"(","published_at":")" + published + R"("})";
}

} // namespace

class TestVersionStatus : public QObject {
    Q_OBJECT
private slots:
    void manifestDecoding_data();
    void manifestDecoding();
    void manifestFile();
    void flags_data();
    void flags();
    void codexReleaseNotes();
    void claudeNote();
    void checkAgainstReleaseHost();
};

void TestVersionStatus::manifestDecoding_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("decodes");
    QTest::newRow("full") << QByteArray(R"({"schemaVersion":1,"providers":{"claude":{"recommended":"1.2.0","minimum":"1.0.0","blocked":["1.1.0"]}}})") << true;
    QTest::newRow("schema 2, extra members") << QByteArray(R"({"schemaVersion":2,"note":"x","providers":{"codex":{"blocked":[],"why":"y"},"gemini":{"blocked":[]}}})") << true;
    QTest::newRow("only blocked, null recommended") << QByteArray(R"({"schemaVersion":1,"providers":{"claude":{"recommended":null,"blocked":[]}}})") << true;
    QTest::newRow("empty providers") << QByteArray(R"({"schemaVersion":1,"providers":{}})") << true;
    QTest::newRow("schema as text") << QByteArray(R"({"schemaVersion":"1","providers":{}})") << false;
    QTest::newRow("no providers") << QByteArray(R"({"schemaVersion":1})") << false;
    QTest::newRow("entry without blocked") << QByteArray(R"({"schemaVersion":1,"providers":{"claude":{"recommended":"1"}}})") << false;
    QTest::newRow("blocked with a number") << QByteArray(R"({"schemaVersion":1,"providers":{"claude":{"blocked":[1]}}})") << false;
    QTest::newRow("minimum as a number") << QByteArray(R"({"schemaVersion":1,"providers":{"claude":{"minimum":1,"blocked":[]}}})") << false;
    QTest::newRow("entry not an object") << QByteArray(R"({"schemaVersion":1,"providers":{"claude":[]}})") << false;
    QTest::newRow("top level array") << QByteArray("[]") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestVersionStatus::manifestDecoding()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, decodes);
    const CLIVersionManifest::Decoded decoded = CLIVersionManifest::decode(json);
    QCOMPARE(decoded.manifest.has_value(), decodes);
    QCOMPARE(decoded.error.isEmpty(), decodes);
}

void TestVersionStatus::manifestFile()
{
    QTemporaryDir dir;
    QVERIFY(!CLIVersionManifest::load(dir.filePath("missing.json")));
    test::writeFile(dir.filePath("m.json"), R"({"schemaVersion":1,"providers":{"claude":{"blocked":[]}}})");
    const auto loaded = CLIVersionManifest::load(dir.filePath("m.json"));
    QVERIFY(loaded);
    QCOMPARE(loaded->entry(AIProvider::claude), std::optional<ProviderVersionInfo>(info({}, {})));
    QVERIFY(!loaded->entry(AIProvider::codex));
    // The file the app ships decodes and names both tools.
    const auto shipped = CLIVersionManifest::load(test::sourceDir() + "/resources/cli-versions.json");
    QVERIFY(shipped && shipped->entry(AIProvider::claude) && shipped->entry(AIProvider::codex));
}

void TestVersionStatus::flags_data()
{
    QTest::addColumn<Opt>("installed");
    QTest::addColumn<std::optional<ProviderVersionInfo>>("entry");
    QTest::addColumn<Opt>("upstream");
    QTest::addColumn<QList<bool>>("expected"); // blocked, below minimum, manifest update, upstream ahead
    using Entry = std::optional<ProviderVersionInfo>;
    QTest::newRow("never installed, recommended older than upstream")
        << Opt() << Entry(info("1.2.0", {})) << Opt("1.3.0") << QList<bool>{false, false, false, true};
    QTest::newRow("never installed, no entry") << Opt() << Entry() << Opt("1.3.0") << QList<bool>{false, false, false, true};
    QTest::newRow("below minimum and recommended, recommended is upstream")
        << Opt("1.0.0") << Entry(info("1.1.0", "1.0.5")) << Opt("1.1.0") << QList<bool>{false, true, true, false};
    QTest::newRow("installed equals upstream, recommended older")
        << Opt("1.3.0") << Entry(info("1.2.0", {})) << Opt("1.3.0") << QList<bool>{false, false, false, true};
    QTest::newRow("blocked exactly") << Opt("1.0.0") << Entry(info({}, {}, {"1.0.0"})) << Opt() << QList<bool>{true, false, false, false};
    QTest::newRow("blocked text differs") << Opt("v1.0.0") << Entry(info({}, {}, {"1.0.0"})) << Opt() << QList<bool>{false, false, false, false};
    QTest::newRow("upstream unknown") << Opt("1.0.0") << Entry() << Opt() << QList<bool>{false, false, false, false};
    QTest::newRow("no entry, installed older") << Opt("1.0.0") << Entry() << Opt("1.1.0") << QList<bool>{false, false, false, true};
}

void TestVersionStatus::flags()
{
    QFETCH(Opt, installed);
    QFETCH(std::optional<ProviderVersionInfo>, entry);
    QFETCH(Opt, upstream);
    QFETCH(QList<bool>, expected);
    const CLIVersionStatus status = CLIVersionStatus::derive(installed, entry, upstream);
    QCOMPARE((QList<bool>{status.isBlocked, status.isBelowMinimum, status.hasManifestUpdate, status.upstreamAhead}), expected);
    QCOMPARE(status.recommended, entry ? entry->recommended : Opt());
}

void TestVersionStatus::codexReleaseNotes()
{
    const QByteArray list = "[" + release("rust-v0.5.0", "later", "2025-03-01T10:00:00Z") + ","
        + release("rust-v0.4.0", "BREAKING CHANGE: config moved", "2025-02-01T10:00:00.123Z") + ","
        + release("rust-v0.3.5", "Fixes", "2025-01-15T10:00:00+01:00") + "," + release("0.3.1", "no prefix", "2025-01-10T10:00:00Z")
        + "," + release("rust-v0.3.0", "installed", "2025-01-01T10:00:00Z") + "]";
    const QList<CLIReleaseNote> notes = parseCodexReleaseNotes(list, "0.3.0", "0.4.0");
    QCOMPARE(notes.size(), 2);
    QCOMPARE(notes[0].version, QString("0.4.0"));
    QVERIFY(notes[0].isBreaking);
    QVERIFY(!notes[0].publishedAt); // fractional seconds do not read
    QCOMPARE(notes[1].version, QString("0.3.5"));
    QVERIFY(!notes[1].isBreaking);
    QCOMPARE(notes[1].publishedAt, std::optional<QDateTime>(QDateTime::fromString("2025-01-15T09:00:00Z", Qt::ISODate)));
    QCOMPARE(parseCodexReleaseNotes("{}", "0.3.0", "0.4.0"), QList<CLIReleaseNote>());
    QCOMPARE(parseCodexReleaseNotes("[1]", "0.3.0", "0.4.0"), QList<CLIReleaseNote>());
}

void TestVersionStatus::claudeNote()
{
    QCOMPARE(claudeReleaseNotes("1.0.0", "1.0.0"), QList<CLIReleaseNote>());
    const QList<CLIReleaseNote> notes = claudeReleaseNotes("1.0.0", "1.1.0");
    QCOMPARE(notes.size(), 1);
    QCOMPARE(notes[0].version, QString("1.1.0"));
    QVERIFY(notes[0].body.startsWith("New version available. Check https://"));
}

void TestVersionStatus::checkAgainstReleaseHost()
{
    QTemporaryDir dir;
    FakeReleaseHost host;
    host.set("/claude/claude-code-releases/stable", 404, "");
    host.set("/api/repos/openai/codex/releases?per_page=10", 200, R"([{"tag_name":"rust-v0.4.0"}])");
    host.set("/api/repos/openai/codex/releases?per_page=20", 200,
        "[" + release("rust-v0.4.0", "new", "2025-02-01T10:00:00Z") + "]");
    SettingsStore settings(dir.filePath("s.json"));
    settings.setValue("cli.codex.version", "0.3.0");
    ReleaseHosts hosts;
    hosts.claudeStorageRoot = host.url("claude/");
    hosts.githubApi = host.url("api");
    hosts.githubDownloads = host.url("dl");
    CLIVersionManifest manifest;
    manifest.providers.insert("codex", info("0.3.5", "0.2.0"));
    CLIUpdateService service(hosts, &settings, manifest, dir.filePath("bin"));
    QVERIFY(!service.status(AIProvider::claude));

    QCoro::Task<> first = service.checkForUpdates();
    QVERIFY(service.isChecking());
    QCoro::Task<> second = service.checkForUpdates(); // returns at once
    QCoro::waitFor(std::move(second));
    QVERIFY(service.isChecking());
    QCoro::waitFor(std::move(first));
    QVERIFY(!service.isChecking());
    QVERIFY(service.lastChecked());
    QCOMPARE(host.count("/claude/claude-code-releases/stable"), 1);

    const CLIVersionStatus codex = *service.status(AIProvider::codex);
    QCOMPARE(codex.installed, Opt("0.3.0"));
    QCOMPARE(codex.upstream, Opt("0.4.0"));
    QVERIFY(codex.hasManifestUpdate && codex.upstreamAhead && !codex.isBelowMinimum);
    QCOMPARE(codex.releaseNotes.size(), 1);
    const CLIVersionStatus claude = *service.status(AIProvider::claude);
    QCOMPARE(claude.upstream, Opt());
    QVERIFY(!claude.upstreamAhead);
    QVERIFY(claude.releaseNotes.isEmpty());
}

VELMO_TEST_MAIN(TestVersionStatus)
#include "tst_version_status.moc"
