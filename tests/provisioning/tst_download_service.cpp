// Tool installs against a release host on loopback: what gets installed, what
// is refused, and what a failure leaves behind (never a broken or missing tool).
#include "FakeReleaseHost.h"
#include "TarBuilder.h"
#include "core/SettingsStore.h"
#include "provisioning/CLIDownloadService.h"
#include "provisioning/ReleaseLookup.h"
#include "support/AwaitInto.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

using namespace velmo;
using test::FakeReleaseHost;
using test::TarBuilder;

namespace {

// A gzip header, then bytes that do not inflate (the header holds a NUL).
constexpr char kCorruptGzip[] = "\x1f\x8b\x08\x00garbage that does not inflate";

using State = CLIDownloadService::State;

QByteArray sha(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(); }

QByteArray claudeManifest(const QByteArray& platform, const QByteArray& checksum)
{
    return R"({"version":"1.2.3","platforms":{")" + platform + R"(":{"checksum":")" + checksum + R"(","size":7}}})";
}

QByteArray codexRelease(const QByteArray& digest)
{
    return R"({"tag_name":"rust-v0.5.0","assets":[{"name":"codex-other.tar.gz","digest":"sha256:)"
        + QByteArray(64, 'a') + R"("},{"name":")" + release::codexArchiveName().toUtf8() + R"(","digest":)" + digest
        + "}]}";
}

struct Fixture {
    QTemporaryDir dir;
    FakeReleaseHost host;
    SettingsStore settings{dir.filePath("settings.json")};
    QString bin = dir.filePath("home/.velmo/bin");
    std::unique_ptr<CLIDownloadService> service;
    QList<State> states;
    qint64 lowestTotal = 0;

    explicit Fixture(QStringList blocked = {})
    {
        ReleaseHosts hosts;
        hosts.claudeStorageRoot = host.url("claude/");
        hosts.githubApi = host.url("api");
        hosts.githubDownloads = host.url("dl");
        CLIVersionManifest manifest;
        manifest.providers.insert("claude", ProviderVersionInfo{std::nullopt, std::nullopt, blocked});
        manifest.providers.insert("codex", ProviderVersionInfo{std::nullopt, std::nullopt, blocked});
        service = std::make_unique<CLIDownloadService>(hosts, &settings, bin, manifest);
        QObject::connect(service.get(), &CLIDownloadService::stateChanged, service.get(), [this] {
            if (states.isEmpty() || states.last() != service->state())
                states.append(service->state());
        });
        QObject::connect(service.get(), &CLIDownloadService::bytesChanged, service.get(),
            [this] { lowestTotal = std::min(lowestTotal, service->totalBytes()); });
    }

    CLIDownloadOutcome install(AIProvider provider)
    {
        std::optional<CLIDownloadOutcome> outcome;
        QCoro::Task<> run = awaitInto(service->downloadAndInstall(provider), &outcome);
        if (!QTest::qWaitFor([&] { return outcome.has_value(); }, 30000))
            qFatal("the install did not finish");
        return *outcome;
    }

    // Claude Code 1.2.3 with its checksum; the binary answers as `binary` says.
    void serveClaude(const FakeReleaseHost::Route& binary);

    // Files the run left in the tool folder besides the tools themselves.
    QStringList leftovers() const
    {
        QStringList names = QDir(bin).entryList(QDir::Files | QDir::Hidden | QDir::System);
        names.removeAll("claude");
        names.removeAll("codex");
        return names;
    }
};

// Large enough to arrive in several pieces, so progress is reported before the end.
const QByteArray kClaudeBinary = "#!/bin/sh\necho claude 1.2.3\n" + QByteArray(3 << 20, '#');
const QByteArray kOldTool = "old tool";

const QByteArray kClaudeRoot = "/claude/claude-code-releases/";

void Fixture::serveClaude(const FakeReleaseHost::Route& binary)
{
    const QByteArray key = release::claudePlatformKey().toUtf8();
    host.set(kClaudeRoot + "stable", 200, "1.2.3");
    host.set(kClaudeRoot + "1.2.3/manifest.json", 200, claudeManifest(key, sha(kClaudeBinary)));
    host.set(kClaudeRoot + "1.2.3/" + key + "/claude", binary);
}

} // namespace

class TestDownloadService : public QObject {
    Q_OBJECT
private slots:
    void claudeInstall_data();
    void claudeInstall();
    void codexInstall_data();
    void codexInstall();
    void existingFolderKeepsItsPermissions();
    void cancelWhileIdleOnlyGoesIdle();
    void cancelDuringTransferFailsWithoutInstalling();
    void cancelBeforeTheTransferStopsAtTheNextStep();
    void retryRightAfterCancelDoesNotReviveTheCancelledRun();
    void secondRunWhileOneRunsIsRefused();
    void releaseAddressesMustBeHttpsOrLoopback();
};

void TestDownloadService::claudeInstall_data()
{
    QTest::addColumn<QByteArray>("stable");
    QTest::addColumn<int>("stableStatus");
    QTest::addColumn<QByteArray>("manifest");
    QTest::addColumn<int>("binaryStatus");
    QTest::addColumn<bool>("sendLength");
    QTest::addColumn<QStringList>("blocked");
    QTest::addColumn<QString>("error");

    const QByteArray key = release::claudePlatformKey().toUtf8();
    const QByteArray good = claudeManifest(key, sha(kClaudeBinary));
    const QStringList none;
    QTest::newRow("good, stable with newline") << QByteArray("1.2.3\n") << 200 << good << 200 << true << none << QString();
    QTest::newRow("stable without newline, no length")
        << QByteArray("1.2.3") << 200 << good << 200 << false << none << QString();
    QTest::newRow("upper-case checksum")
        << QByteArray("1.2.3") << 200 << claudeManifest(key, sha(kClaudeBinary).toUpper()) << 200 << true << none
        << QString();
    QTest::newRow("wrong checksum")
        << QByteArray("1.2.3") << 200 << claudeManifest(key, sha("other")) << 200 << true << none
        << "Checksum verification failed (expected: " + QString(sha("other").left(12)) + "..., got: "
            + QString(sha(kClaudeBinary).left(12)) + "...)";
    QTest::newRow("manifest without the platform")
        << QByteArray("1.2.3") << 200 << claudeManifest("darwin-arm64", sha(kClaudeBinary)) << 200 << true << none
        << "No checksum is published for this download, so it was not installed: Claude Code 1.2.3";
    QTest::newRow("checksum of Arabic-Indic digits")
        << QByteArray("1.2.3") << 200 << claudeManifest(key, QString(64, QChar(0x0660)).toUtf8()) << 200 << true << none
        << "No checksum is published for this download, so it was not installed: Claude Code 1.2.3";
    QTest::newRow("checksum of full-width digits")
        << QByteArray("1.2.3") << 200 << claudeManifest(key, QString(64, QChar(0xFF11)).toUtf8()) << 200 << true << none
        << "No checksum is published for this download, so it was not installed: Claude Code 1.2.3";
    QTest::newRow("no manifest") << QByteArray("1.2.3") << 200 << QByteArray() << 200 << true << none
                                 << "No checksum is published for this download, so it was not installed: Claude Code 1.2.3";
    QTest::newRow("blocked version") << QByteArray("1.2.3") << 200 << good << 200 << true << QStringList{"1.2.3"}
                                     << "Version 1.2.3 is blocked and will not be installed.";
    QTest::newRow("version text with a path")
        << QByteArray("1.2.3/../../evil") << 200 << good << 200 << true << none
        << "The release server named an invalid version: 1.2.3/../../evil";
    QTest::newRow("stable 404") << QByteArray() << 404 << good << 200 << true << none
                                << "Failed to determine latest version: Failed to fetch Claude stable version";
    QTest::newRow("stable empty") << QByteArray(" \n") << 200 << good << 200 << true << none
                                  << "Failed to determine latest version: Empty version response";
    QTest::newRow("binary 403") << QByteArray("1.2.3") << 200 << good << 403 << true << none
                                << "Download failed: HTTP 403";
}

void TestDownloadService::claudeInstall()
{
    QFETCH(QByteArray, stable);
    QFETCH(int, stableStatus);
    QFETCH(QByteArray, manifest);
    QFETCH(int, binaryStatus);
    QFETCH(bool, sendLength);
    QFETCH(QStringList, blocked);
    QFETCH(QString, error);

    Fixture f(blocked);
    const QByteArray root = "/claude/claude-code-releases/";
    f.host.set(root + "stable", stableStatus, stable);
    if (!manifest.isEmpty())
        f.host.set(root + "1.2.3/manifest.json", 200, manifest, "application/json");
    const QByteArray binaryPath = root + "1.2.3/" + release::claudePlatformKey().toUtf8() + "/claude";
    f.host.set(binaryPath, FakeReleaseHost::Route{binaryStatus, kClaudeBinary, sendLength});
    f.settings.setValue("cli.claude.version", "1.0.0");
    test::writeFile(f.bin + "/claude", kOldTool, true);

    const CLIDownloadOutcome outcome = f.install(AIProvider::claude);

    QCOMPARE(f.leftovers(), QStringList());
    if (!error.isEmpty()) {
        QVERIFY(!outcome);
        QCOMPARE(outcome.error().description(), error);
        QCOMPARE(f.service->state(), State::failed);
        QCOMPARE(f.service->errorMessage(), error);
        QCOMPARE(test::readFile(f.bin + "/claude"), kOldTool);
        QCOMPARE(f.settings.stringValue("cli.claude.version"), QString("1.0.0"));
        const bool mayDownload = error.startsWith("Checksum") || error.contains("HTTP");
        QCOMPARE(f.host.count(binaryPath) > 0, mayDownload);
        return;
    }
    QVERIFY2(outcome, qPrintable(outcome ? QString() : outcome.error().description()));
    QCOMPARE(outcome.value().version, QString("1.2.3"));
    QCOMPARE(outcome.value().binaryPath, f.bin + "/claude");
    QCOMPARE(test::readFile(f.bin + "/claude"), kClaudeBinary);
    QCOMPARE(QFileInfo(f.bin + "/claude").permissions() & 0x7777,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser
            | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    QCOMPARE(f.settings.stringValue("cli.claude.version"), QString("1.2.3"));
    QCOMPARE(f.states, (QList<State>{State::resolving, State::downloading, State::verifying, State::completed}));
    QCOMPARE(f.lowestTotal < 0, !sendLength);
}

void TestDownloadService::codexInstall_data()
{
    QTest::addColumn<QByteArray>("releases");
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QByteArray>("digest"); // JSON value of the asset's digest; empty: the archive's own
    QTest::addColumn<QString>("error");

    const QByteArray member = release::codexMemberName().toUtf8();
    const QByteArray list = R"([{"tag_name":"v9.9.9"},{"name":"no tag"},{"tag_name":"rust-v0.5.0"},{"tag_name":"rust-v0.4.0"}])";
    const QString prefix = "Failed to extract archive: ";
    QTest::newRow("good") << list << TarBuilder().directory("docs/").file(member, "codex binary").file("README", "r").tarGz()
                          << QByteArray() << QString();
    QTest::newRow("good with ./ prefix") << list << TarBuilder().file("./" + member, "codex binary").tarGz()
                                         << QByteArray() << QString();
    QTest::newRow("missing member") << list << TarBuilder().file("codex", "x").tarGz() << QByteArray()
                                    << prefix + "Expected binary " + member + " not found after extraction";
    QTest::newRow("symlink member") << list << TarBuilder().symlink(member, "/bin/sh").tarGz() << QByteArray()
                                    << prefix + "the member " + member + " is not a regular file";
    QTest::newRow("member twice") << list << TarBuilder().file(member, "a").file(member, "b").tarGz() << QByteArray()
                                  << prefix + "the archive holds " + member + " more than once";
    QTest::newRow("dot-dot member") << list << TarBuilder().file(member, "codex binary").file("../../.bashrc", "x").tarGz()
                                    << QByteArray() << prefix + "the archive holds a member outside its folder: ../../.bashrc";
    QTest::newRow("absolute member") << list << TarBuilder().file("/etc/cron.d/x", "x").file(member, "y").tarGz()
                                     << QByteArray() << prefix + "the archive holds a member outside its folder: /etc/cron.d/x";
    QTest::newRow("corrupt gzip") << list << QByteArray::fromRawData(kCorruptGzip, sizeof kCorruptGzip - 1)
                                  << QByteArray() << prefix + "the compressed data is corrupt";
    QTest::newRow("plain tar, not gzip") << list << TarBuilder().file(member, "codex binary").tar() << QByteArray()
                                         << prefix + "not a gzip archive";
    QTest::newRow("truncated member") << list
                                      << TarBuilder::gzip(TarBuilder().file(member, QByteArray(4000, 'c')).tar().left(1500))
                                      << QByteArray() << prefix + "the archive is truncated";
    QTest::newRow("member claiming 1 GiB")
        << list << TarBuilder().fileClaiming(member, "codex binary", qint64(1) << 30).tarGz() << QByteArray()
        << prefix + "the member " + member + " is larger than 512 MiB";
    QTest::newRow("wrong digest") << list << TarBuilder().file(member, "codex binary").tarGz()
                                  << QByteArray("\"sha256:" + QByteArray(64, 'b') + "\"")
                                  << "Checksum verification failed (expected: bbbbbbbbbbbb..., got: "
            + QString(sha(TarBuilder().file(member, "codex binary").tarGz()).left(12)) + "...)";
    QTest::newRow("no digest") << list << TarBuilder().file(member, "codex binary").tarGz() << QByteArray("null")
                               << "No checksum is published for this download, so it was not installed: OpenAI Codex 0.5.0";
    QTest::newRow("no rust tag") << QByteArray(R"([{"tag_name":"v1"},{"tag_name":"cli-0.5"}])") << QByteArray()
                                 << QByteArray() << "Failed to determine latest version: No rust-v* release found on GitHub";
    QTest::newRow("releases not a list of objects") << QByteArray(R"([1,2])") << QByteArray() << QByteArray()
                                                    << "Failed to determine latest version: Invalid GitHub releases response";
}

void TestDownloadService::codexInstall()
{
    QFETCH(QByteArray, releases);
    QFETCH(QByteArray, archive);
    QFETCH(QByteArray, digest);
    QFETCH(QString, error);

    Fixture f;
    f.host.set("/api/repos/openai/codex/releases?per_page=10", 200, releases, "application/json");
    const QByteArray digestJson = digest.isEmpty() ? "\"sha256:" + sha(archive) + "\"" : digest;
    f.host.set("/api/repos/openai/codex/releases/tags/rust-v0.5.0", 200, codexRelease(digestJson), "application/json");
    f.host.set("/dl/openai/codex/releases/download/rust-v0.5.0/" + release::codexArchiveName().toUtf8(), 200, archive);
    test::writeFile(f.bin + "/codex", kOldTool, true);

    const CLIDownloadOutcome outcome = f.install(AIProvider::codex);

    QCOMPARE(f.leftovers(), QStringList());
    if (!error.isEmpty()) {
        QVERIFY(!outcome);
        QCOMPARE(outcome.error().description(), error);
        QCOMPARE(test::readFile(f.bin + "/codex"), kOldTool);
        QVERIFY(!f.settings.contains("cli.codex.version"));
        QVERIFY(!QFileInfo(f.bin + "/codex").isSymLink());
        return;
    }
    QVERIFY2(outcome, qPrintable(outcome ? QString() : outcome.error().description()));
    QCOMPARE(outcome.value().version, QString("0.5.0"));
    QCOMPARE(test::readFile(f.bin + "/codex"), QByteArray("codex binary"));
    QVERIFY(QFileInfo(f.bin + "/codex").isExecutable());
    QCOMPARE(f.settings.stringValue("cli.codex.version"), QString("0.5.0"));
    QCOMPARE(f.states, (QList<State>{State::resolving, State::downloading, State::verifying, State::extracting,
                           State::completed}));
    QCOMPARE(f.host.requests().first().headers.value("accept"), QByteArray("application/vnd.github+json"));
}

void TestDownloadService::existingFolderKeepsItsPermissions()
{
    Fixture created;
    QCOMPARE(QFileInfo::exists(created.bin), false);
    const QByteArray key = release::claudePlatformKey().toUtf8();
    created.host.set("/claude/claude-code-releases/stable", 200, "1.2.3");
    created.host.set("/claude/claude-code-releases/1.2.3/manifest.json", 200, claudeManifest(key, sha(kClaudeBinary)));
    created.host.set("/claude/claude-code-releases/1.2.3/" + key + "/claude", 200, kClaudeBinary);
    QVERIFY(created.install(AIProvider::claude));
    QCOMPARE(QFileInfo(created.bin).permissions() & 0x7777, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
            | QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);

    Fixture existing;
    QDir().mkpath(existing.bin);
    QFile::setPermissions(existing.bin, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
            | QFile::WriteUser | QFile::ExeUser | QFile::ReadGroup | QFile::ExeGroup);
    existing.host.set("/claude/claude-code-releases/stable", 200, "1.2.3");
    existing.host.set("/claude/claude-code-releases/1.2.3/manifest.json", 200, claudeManifest(key, sha(kClaudeBinary)));
    existing.host.set("/claude/claude-code-releases/1.2.3/" + key + "/claude", 200, kClaudeBinary);
    QVERIFY(existing.install(AIProvider::claude));
    QVERIFY(QFileInfo(existing.bin).permissions() & QFile::ReadGroup);
}

void TestDownloadService::cancelWhileIdleOnlyGoesIdle()
{
    Fixture f;
    QSignalSpy changes(f.service.get(), &CLIDownloadService::stateChanged);
    f.service->cancel();
    QCOMPARE(f.service->state(), State::idle);
    QCOMPARE(changes.count(), 1);
}

void TestDownloadService::cancelDuringTransferFailsWithoutInstalling()
{
    Fixture f;
    const QByteArray key = release::claudePlatformKey().toUtf8();
    f.host.set("/claude/claude-code-releases/stable", 200, "1.2.3");
    f.host.set("/claude/claude-code-releases/1.2.3/manifest.json", 200, claudeManifest(key, sha(kClaudeBinary)));
    f.host.silence("/claude/claude-code-releases/1.2.3/" + key + "/claude");
    std::optional<CLIDownloadOutcome> outcome;
    QCoro::Task<> run = awaitInto(f.service->downloadAndInstall(AIProvider::claude), &outcome);
    QTRY_COMPARE(f.service->state(), State::downloading);
    f.service->cancel();
    QTRY_VERIFY(outcome.has_value());
    QVERIFY(!*outcome);
    QCOMPARE(outcome->error().kind, CLIDownloadError::Kind::cancelled);
    QCOMPARE(f.service->state(), State::failed);
    QVERIFY(!QFileInfo::exists(f.bin + "/claude"));
    QCOMPARE(f.leftovers(), QStringList());
}

// Cancel while the version is looked up: the run goes no further (no
// checksum, no transfer, no install) and ends as cancelled.
void TestDownloadService::cancelBeforeTheTransferStopsAtTheNextStep()
{
    Fixture f;
    const QByteArray key = release::claudePlatformKey().toUtf8();
    f.host.set("/claude/claude-code-releases/stable", 200, "1.2.3");
    f.host.set("/claude/claude-code-releases/1.2.3/manifest.json", 200, claudeManifest(key, sha(kClaudeBinary)));
    f.host.set("/claude/claude-code-releases/1.2.3/" + key + "/claude", 200, kClaudeBinary);
    std::optional<CLIDownloadOutcome> outcome;
    QCoro::Task<> run = awaitInto(f.service->downloadAndInstall(AIProvider::claude), &outcome);
    QCOMPARE(f.service->state(), State::resolving);
    f.service->cancel();
    QTRY_VERIFY(outcome.has_value());
    QVERIFY(!*outcome);
    QCOMPARE(outcome->error().kind, CLIDownloadError::Kind::cancelled);
    QCOMPARE(f.host.count("/claude/claude-code-releases/1.2.3/manifest.json"), 0);
    QCOMPARE(f.host.count("/claude/claude-code-releases/1.2.3/" + key + "/claude"), 0);
    QVERIFY(!QFileInfo::exists(f.bin + "/claude"));
    QVERIFY(!f.settings.value(CLIDownloadService::versionSettingsKey(AIProvider::claude)).isValid());

    // The next run is not cancelled by the last one's Cancel.
    QVERIFY(f.install(AIProvider::claude));
    QVERIFY(QFileInfo(f.bin + "/claude").isExecutable());
}

// Cancel while the version is looked up, then Retry at once: the cancelled
// run stops at its next step even though a new run has begun, so the tool is
// fetched and installed once, by the new run.
void TestDownloadService::retryRightAfterCancelDoesNotReviveTheCancelledRun()
{
    Fixture f;
    const QByteArray manifestPath = kClaudeRoot + "1.2.3/manifest.json";
    const QByteArray binaryPath = kClaudeRoot + "1.2.3/" + release::claudePlatformKey().toUtf8() + "/claude";
    f.serveClaude(FakeReleaseHost::Route{200, kClaudeBinary});
    std::optional<CLIDownloadOutcome> cancelled;
    QCoro::Task<> first = awaitInto(f.service->downloadAndInstall(AIProvider::claude), &cancelled);
    QVERIFY(f.service->isRunning());
    f.service->cancel();
    QVERIFY(!f.service->isRunning());

    const CLIDownloadOutcome retried = f.install(AIProvider::claude);
    QVERIFY2(retried, qPrintable(retried ? QString() : retried.error().description()));
    QTRY_VERIFY(cancelled.has_value());
    QVERIFY(!*cancelled);
    QCOMPARE(cancelled->error().kind, CLIDownloadError::Kind::cancelled);
    QCOMPARE(f.host.count(manifestPath), 1);
    QCOMPARE(f.host.count(binaryPath), 1);
    QCOMPARE(f.service->state(), State::completed);
    QCOMPARE(test::readFile(f.bin + "/claude"), kClaudeBinary);
    QCOMPARE(f.leftovers(), QStringList());
}

// A second install asked for while one transfers is refused at once; the
// running one keeps its state and nothing is fetched twice.
void TestDownloadService::secondRunWhileOneRunsIsRefused()
{
    Fixture f;
    f.serveClaude(FakeReleaseHost::Route{200, {}, true, true, {}});
    QSignalSpy running(f.service.get(), &CLIDownloadService::runningChanged);
    std::optional<CLIDownloadOutcome> first;
    QCoro::Task<> run = awaitInto(f.service->downloadAndInstall(AIProvider::claude), &first);
    QTRY_COMPARE(f.service->state(), State::downloading);
    QCOMPARE(f.service->runningProvider(), AIProvider::claude);

    for (AIProvider provider : {AIProvider::claude, AIProvider::codex}) {
        const CLIDownloadOutcome second = f.install(provider);
        QVERIFY(!second);
        QCOMPARE(second.error().kind, CLIDownloadError::Kind::busy);
    }
    QCOMPARE(f.service->state(), State::downloading);
    QCOMPARE(f.service->runningProvider(), AIProvider::claude);
    QCOMPARE(f.host.count(kClaudeRoot + "stable"), 1);
    QCOMPARE(f.host.count("/api/repos/openai/codex/releases?per_page=10"), 0);
    QCOMPARE(running.count(), 1);

    f.service->cancel();
    QTRY_VERIFY(first.has_value());
    QCOMPARE(first->error().kind, CLIDownloadError::Kind::cancelled);
    QCOMPARE(f.service->runningProvider(), std::nullopt);
    QCOMPARE(running.count(), 2);
}

void TestDownloadService::releaseAddressesMustBeHttpsOrLoopback()
{
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://storage.example.com/x", true},
        {"http://127.0.0.1:8080/x", true},
        {"http://[::1]:8080/x", true},
        {"http://localhost/x", true},
        {"http://storage.example.com/x", false},
        {"http://10.0.0.1/x", false},
        {"file:///etc/passwd", false},
        {"ftp://example.com/x", false},
    };
    for (const Case& c : cases)
        QVERIFY2(isAllowedReleaseUrl(QUrl(c.url)) == c.allowed, c.url);
}

VELMO_TEST_MAIN(TestDownloadService)
#include "tst_download_service.moc"
