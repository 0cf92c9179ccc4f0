// The AI Provider tab's model over fake tools on a temporary PATH and a
// release host on loopback: installation results and the path found, a check
// that outlasts its time-out, version rows, the upstream section and its notes.
#include "../provisioning/FakeReleaseHost.h"
#include "agents/providers/AIServiceFactory.h"
#include "core/SettingsStore.h"
#include "provisioning/CLIUpdateService.h"
#include "settings/AIProviderSettingsModel.h"
#include "settings/SettingsViewModel.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

using namespace velmo;
using test::FakeReleaseHost;

namespace {

void writeScript(const QString& path, const QByteArray& body)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + body);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

struct Fixture {
    QTemporaryDir dir;
    SettingsStore settings{dir.filePath(QStringLiteral("settings.json"))};
    QObject environment; // the app-wide settings, as dynamic properties
    FakeReleaseHost host;
    SettingsViewModel viewModel{settings, &environment, nullptr};
    std::unique_ptr<CLIUpdateService> updates;
    std::unique_ptr<AIProviderSettingsModel> model;

    explicit Fixture(std::optional<CLIVersionManifest> manifest = std::nullopt)
    {
        environment.setProperty("selectedProvider", QVariant::fromValue(AIProvider::claude));
        environment.setProperty("developerMode", false);
        ReleaseHosts hosts;
        hosts.claudeStorageRoot = host.url(QStringLiteral("claude/"));
        hosts.githubApi = host.url(QStringLiteral("api"));
        hosts.githubDownloads = host.url(QStringLiteral("dl"));
        updates = std::make_unique<CLIUpdateService>(hosts, &settings, manifest, dir.filePath(QStringLiteral("bin")));
        const QString bin = dir.filePath(QStringLiteral("path"));
        QDir().mkpath(bin);
        model = std::make_unique<AIProviderSettingsModel>(&viewModel, updates.get(), [bin](AIProvider provider) {
            auto service = makeAIService(provider);
            QProcessEnvironment env;
            env.insert(QStringLiteral("PATH"), bin + QStringLiteral(":/usr/bin:/bin"));
            env.insert(QStringLiteral("HOME"), QDir::homePath());
            service->setProcessEnvironment(env);
            return service;
        });
    }
    QString tool(const QString& name) const { return dir.filePath(QStringLiteral("path/") + name); }
};

QString rowText(const AIProviderSettingsModel& model, int row, const char* key)
{
    return model.versionRows().at(row).toMap().value(QLatin1String(key)).toString();
}

} // namespace

class TestAIProviderSettings : public QObject {
    Q_OBJECT
private slots:
    void beforeTheFirstCheck()
    {
        Fixture f;
        for (const QVariant& option : f.model->providerOptions())
            QVERIFY(!option.toMap().value(QStringLiteral("checked")).toBool());
        QCOMPARE(rowText(*f.model, 0, "text"), QStringLiteral("Checking..."));
        QCOMPARE(rowText(*f.model, 1, "text"), QStringLiteral("Checking..."));
        QCOMPARE(f.model->selectedText(), QStringLiteral("Selected: Claude Code"));
        QCOMPARE(f.model->binaryText(), QStringLiteral("Binary: claude"));
        QCOMPARE(f.model->lastCheckedText(), QString());
        // "Path:" names the executable the app's service launches, never a folder it only installs to.
        QCOMPARE(f.model->pathText(), QStringLiteral("Path: checking..."));
        f.model->setPathInUse([](AIProvider provider) {
            return provider == AIProvider::claude ? std::optional<QString>(QStringLiteral("/opt/tools/claude")) : std::nullopt;
        });
        QCOMPARE(f.model->pathText(), QStringLiteral("Path: /opt/tools/claude"));
    }

    void installationChecks_data()
    {
        QTest::addColumn<QStringList>("tools");
        QTest::addColumn<bool>("slowCodexCheck");
        QTest::addColumn<QString>("claudeText");
        QTest::addColumn<QString>("codexText");
        QTest::newRow("both found") << QStringList{"claude", "codex"} << false << "Installed" << "Installed";
        QTest::newRow("codex missing") << QStringList{"claude"} << false << "Installed" << "Not installed";
        QTest::newRow("claude missing") << QStringList{"codex"} << false << "Not installed" << "Installed";
        QTest::newRow("codex check outlasts its time-out") << QStringList{"claude", "codex"} << true << "Installed"
                                                           << "Not installed";
    }
    void installationChecks()
    {
        QFETCH(QStringList, tools);
        QFETCH(bool, slowCodexCheck);
        QFETCH(QString, claudeText);
        QFETCH(QString, codexText);
        Fixture f;
        for (const QString& name : tools)
            writeScript(f.tool(name), "exit 0\n");
        // The check asks `which`; this one takes its time over codex.
        if (slowCodexCheck)
            writeScript(f.tool(QStringLiteral("which")), "[ \"$1\" = codex ] && exec sleep 5\nexec /usr/bin/which \"$@\"\n");
        f.model->setCheckTimeout(400);
        QElapsedTimer clock;
        clock.start();
        QCoro::waitFor(f.model->checkInstallation());
        QVERIFY(clock.elapsed() < 4000);
        QVERIFY(!f.model->isCheckingInstallation());
        QCOMPARE(rowText(*f.model, 0, "text"), claudeText);
        QCOMPARE(rowText(*f.model, 1, "text"), codexText);
        QCOMPARE(f.model->installed(AIProvider::codex), codexText == QLatin1String("Installed"));
        const QVariantList options = f.model->providerOptions();
        QVERIFY(options.at(1).toMap().value(QStringLiteral("checked")).toBool());
        QCOMPARE(options.at(1).toMap().value(QStringLiteral("found")).toBool(), codexText == QLatin1String("Installed"));
        // "Path:" names the executable the check found, not the managed location.
        if (claudeText == QLatin1String("Installed")) {
            QCOMPARE(f.model->pathText(), QStringLiteral("Path: ") + f.tool(QStringLiteral("claude")));
            QCOMPARE(rowText(*f.model, 0, "tone"), QStringLiteral("success"));
            QCOMPARE(rowText(*f.model, 0, "mark"), QStringLiteral("check"));
        } else {
            QVERIFY(f.model->pathText().startsWith(QStringLiteral("Path: not found")));
            QCOMPARE(rowText(*f.model, 0, "tone"), QStringLiteral("error"));
        }
        f.environment.setProperty("selectedProvider", QVariant::fromValue(AIProvider::codex));
        QCOMPARE(f.model->binaryText(), QStringLiteral("Binary: codex"));
    }

    void versionsFromTheReleaseHost()
    {
        CLIVersionManifest manifest;
        manifest.providers.insert(QStringLiteral("codex"), {QStringLiteral("0.3.5"), QStringLiteral("0.2.0"), {}});
        manifest.providers.insert(QStringLiteral("claude"), {QStringLiteral("1.0.0"), QStringLiteral("1.0.0"), {}});
        Fixture f(manifest);
        writeScript(f.tool(QStringLiteral("claude")), "exit 0\n");
        writeScript(f.tool(QStringLiteral("codex")), "exit 0\n");
        f.settings.setValue(QStringLiteral("cli.codex.version"), QStringLiteral("0.3.0"));
        f.settings.setValue(QStringLiteral("cli.claude.version"), QStringLiteral("0.9.0"));
        f.host.set("/claude/claude-code-releases/stable", 404, "");
        f.host.set("/api/repos/openai/codex/releases?per_page=10", 200, R"([{"tag_name":"rust-v0.4.0"}])");
        const QByteArray longBody = QByteArray(301, 'x');
        f.host.set("/api/repos/openai/codex/releases?per_page=20", 200,
            R"([{"tag_name":"rust-v0.4.0","body":")" + longBody + R"(","published_at":"2025-02-01T10:00:00Z"},)"
            R"({"tag_name":"rust-v0.3.9","body":"Breaking: config moved","published_at":"2025-01-20T10:00:00Z"}])");
        QCoro::waitFor(f.model->refresh());

        QCOMPARE(rowText(*f.model, 1, "text"), QStringLiteral("v0.3.0"));
        QCOMPARE(rowText(*f.model, 1, "mark"), QStringLiteral("update"));
        // Below the minimum wins over the update offer.
        QCOMPARE(rowText(*f.model, 0, "text"), QStringLiteral("v0.9.0"));
        QCOMPARE(rowText(*f.model, 0, "mark"), QStringLiteral("belowMinimum"));
        QCOMPARE(rowText(*f.model, 0, "help"), QStringLiteral("Below minimum required version."));
        QCOMPARE(f.model->lastCheckedText(), QStringLiteral("Last checked: just now"));

        QVERIFY(!f.model->showsUpstream());
        f.environment.setProperty("developerMode", true);
        QVERIFY(f.model->showsUpstream());
        QVariantMap codex = f.model->upstreamRows().at(1).toMap();
        QCOMPARE(codex.value(QStringLiteral("upstreamText")).toString(), QStringLiteral("v0.4.0"));
        QVERIFY(codex.value(QStringLiteral("isNew")).toBool());
        QCOMPARE(codex.value(QStringLiteral("installedText")).toString(), QStringLiteral("Installed: v0.3.0"));
        QCOMPARE(codex.value(QStringLiteral("approvedText")).toString(), QStringLiteral("Approved: v0.3.5"));
        QCOMPARE(codex.value(QStringLiteral("notesText")).toString(), QStringLiteral("2 releases since installed"));
        QVERIFY(codex.value(QStringLiteral("hasBreaking")).toBool());
        QVERIFY(!codex.value(QStringLiteral("expanded")).toBool());
        const QVariantMap claude = f.model->upstreamRows().at(0).toMap();
        QCOMPARE(claude.value(QStringLiteral("upstreamText")).toString(), QStringLiteral("Unknown"));

        f.model->toggleChangelog(int(AIProvider::codex));
        codex = f.model->upstreamRows().at(1).toMap();
        QVERIFY(codex.value(QStringLiteral("expanded")).toBool());
        const QVariantMap newest = codex.value(QStringLiteral("notes")).toList().first().toMap();
        QCOMPARE(newest.value(QStringLiteral("version")).toString(), QStringLiteral("v0.4.0"));
        QCOMPARE(newest.value(QStringLiteral("body")).toString(), QString(300, QLatin1Char('x')) + QStringLiteral("..."));
        QVERIFY(!newest.value(QStringLiteral("date")).toString().isEmpty());
        f.model->toggleChangelog(int(AIProvider::claude));
        QVERIFY(!f.model->upstreamRows().at(1).toMap().value(QStringLiteral("expanded")).toBool());
    }

    void noteBodies_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("shown");
        QTest::newRow("300 whole") << 300 << 300;
        QTest::newRow("301 clipped") << 301 << 303;
    }
    void noteBodies()
    {
        QFETCH(int, length);
        QFETCH(int, shown);
        QCOMPARE(AIProviderSettingsModel::clippedNoteBody(QString(length, QLatin1Char('a'))).size(), shown);
    }

    // The limit counts what the reader sees as characters: 300 flags (two code
    // points each) or accented letters (a letter and a combining accent) stay
    // whole, and the 301st is never cut in half.
    void noteBodiesCountPerceivedCharacters()
    {
        const QString flag = QStringLiteral("\U0001F1E9\U0001F1EA"); // one flag, four UTF-16 units
        const QString accented = QStringLiteral("e\u0301");
        for (const QString& unit : {flag, accented}) {
            QCOMPARE(AIProviderSettingsModel::clippedNoteBody(unit.repeated(300)), unit.repeated(300));
            QCOMPARE(AIProviderSettingsModel::clippedNoteBody(unit.repeated(301)), unit.repeated(300) + QStringLiteral("..."));
        }
    }
};

VELMO_TEST_MAIN(TestAIProviderSettings)
#include "tst_ai_provider_settings.moc"
