// Claude Code's user configuration: agent file, installed MCP script, runtime
// detection, and the "velmo" entry of ~/.claude.json.
#include "LogLines.h"
#include "agents/providers/ClaudeConfigService.h"
#include "agents/providers/MCPServerInstaller.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"
#include "StandInFiles.h"

#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

using namespace velmo;
using velmo::test::readFile;
using velmo::test::readJsonObject;
using velmo::test::useStandInScript;
using velmo::test::writeFile;

namespace {

// A runtime stand-in that prints `version`.
QString fakeRuntime(const QString& folder, const QString& name, const QByteArray& version)
{
    const QString path = folder + "/" + name;
    writeFile(path, "#!/bin/sh\nprintf '%s\\n' '" + version + "'\n", true);
    return path;
}

RuntimeInfo node(const QString& path)
{
    return {JSRuntime::node, path, "20.11.0"};
}

using CandidateList = QList<QPair<QString, QByteArray>>; // "bun"/"node", version output

} // namespace

class TestClaudeConfigService : public QObject {
    Q_OBJECT
private slots:
    void init();
    void agentFileIsWrittenOnce();
    void scriptInstallAndReplace();
    void missingScriptResource();
    void runtimeDetection_data();
    void runtimeDetection();
    void registrationKeepsTheRestOfTheFile();
    void registrationLeavesAnUnreadableFileAlone_data();
    void registrationLeavesAnUnreadableFileAlone();
    void verifyRunsAllSteps();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_scriptResource;
    ClaudeConfigService makeService();
};

void TestClaudeConfigService::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_scriptResource = useStandInScript(m_dir->path() + "/resources", "// stand-in v1\n");
    QFile::remove(ClaudeConfigService::claudeConfigPath());
    QFile::remove(ClaudeConfigService::agentFilePath());
}

ClaudeConfigService TestClaudeConfigService::makeService()
{
    QProcessEnvironment environment;
    environment.insert("PATH", m_dir->path() + "/path");
    ClaudeConfigService service(environment);
    service.runtimeDetector().setCandidates({});
    return service;
}

void TestClaudeConfigService::agentFileIsWrittenOnce()
{
    ClaudeConfigService service = makeService();
    QCOMPARE(service.ensureAgentFile(), ConfigurationFailure{});
    const QByteArray text = readFile(ClaudeConfigService::agentFilePath());
    QVERIFY(text.startsWith("name: velmo-assistant\ndescription: VELMO content creation assistant."));
    QVERIFY(text.contains("tools:\n  - analyze_hook\n  - generate_ideas\n"));
    QVERIFY(text.contains("system_prompt: |\n  You are VELMO"));
    QVERIFY(text.contains("build engaging social media content.\n\n  Your capabilities:"));
    QVERIFY(text.endsWith("  use your VELMO tools to provide data-driven insights."));
    writeFile(ClaudeConfigService::agentFilePath(), "edited by the user");
    QCOMPARE(service.ensureAgentFile(), ConfigurationFailure{});
    QCOMPARE(readFile(ClaudeConfigService::agentFilePath()), QByteArray("edited by the user"));
}

void TestClaudeConfigService::scriptInstallAndReplace()
{
    QDir(QDir::homePath() + "/.velmo").removeRecursively();
    ClaudeConfigService service = makeService();
    QCOMPARE(service.installMCPServer(), ConfigurationFailure{});
    QCOMPARE(readFile(MCPServerInstaller::installedScriptPath()), QByteArray("// stand-in v1\n"));
    writeFile(m_scriptResource, "// stand-in v2\n");
    QCOMPARE(service.installMCPServer(), ConfigurationFailure{});
    QCOMPARE(readFile(MCPServerInstaller::installedScriptPath()), QByteArray("// stand-in v2\n"));
}

void TestClaudeConfigService::missingScriptResource()
{
    QFile::remove(m_scriptResource);
    ClaudeConfigService service = makeService();
    const ConfigurationFailure failure = QCoro::waitFor(service.verifyConfiguration());
    QVERIFY(failure);
    QCOMPARE(describe(*failure), QString("MCP server not found. The app bundle may be corrupted."));
    QVERIFY(QFile::exists(ClaudeConfigService::agentFilePath())); // the earlier step stays done
    QVERIFY(!QFile::exists(ClaudeConfigService::claudeConfigPath()));
}

void TestClaudeConfigService::runtimeDetection_data()
{
    QTest::addColumn<CandidateList>("candidates");
    QTest::addColumn<QString>("expected"); // the found version, or the error text
    QTest::addColumn<QStringList>("logged"); // the error lines
    using L = QList<QPair<QString, QByteArray>>;
    const QString failed = "config: Runtime validation failed: ";
    const QString oldNode = failed + R"(runtimeVersionTooLow(runtime: "node", found: "18.19.0", minimum: "20.0"))";
    QTest::newRow("old node") << L{{"node", "v18.19.0"}}
                              << "node version 18.19.0 is too old. Minimum required: 20.0." << QStringList{oldNode};
    QTest::newRow("old node, then a good one") << L{{"node", "v18.19.0"}, {"node", "v20.11.0"}} << "20.11.0"
                                               << QStringList{oldNode};
    QTest::newRow("old bun") << L{{"bun", "0.8.1"}} << "bun version 0.8.1 is too old. Minimum required: 1.0."
                             << QStringList{failed + R"(runtimeVersionTooLow(runtime: "bun", found: "0.8.1", minimum: "1.0"))"};
    QTest::newRow("bare major") << L{{"node", "20"}}
                                << "No JavaScript runtime found. Please install Bun (recommended) or Node.js >= 20."
                                << QStringList{failed + "runtimeNotFound"};
    QTest::newRow("none") << L{}
                          << "No JavaScript runtime found. Please install Bun (recommended) or Node.js >= 20."
                          << QStringList{};
}

void TestClaudeConfigService::runtimeDetection()
{
    QFETCH(CandidateList, candidates);
    QFETCH(QString, expected);
    QFETCH(QStringList, logged);
    ClaudeConfigService service = makeService();
    QList<RuntimeCandidate> list;
    int i = 0;
    for (const auto& [name, version] : candidates) {
        const QString folder = m_dir->path() + QString("/c%1").arg(i++);
        list.append(RuntimeCandidate{name == "bun" ? JSRuntime::bun : JSRuntime::node, fakeRuntime(folder, name, version)});
    }
    list.append(RuntimeCandidate{JSRuntime::node, m_dir->path() + "/missing/node"});
    service.runtimeDetector().setCandidates(list);
    test::LogLines lines;
    const auto result = QCoro::waitFor(service.detectRuntime());
    QCOMPARE(lines.problems(), logged);
    if (const auto* info = std::get_if<RuntimeInfo>(&result))
        QCOMPARE(info->version, expected);
    else
        QCOMPARE(describe(std::get<ConfigurationError>(result)), expected);
}

void TestClaudeConfigService::registrationKeepsTheRestOfTheFile()
{
    ClaudeConfigService service = makeService();
    QCOMPARE(service.registerMCPServer(node("/usr/bin/node")), ConfigurationFailure{});
    QJsonObject written = readJsonObject(ClaudeConfigService::claudeConfigPath());
    QCOMPARE(written.keys(), QStringList{"mcpServers"});
    const QJsonObject entry = written["mcpServers"].toObject()["velmo"].toObject();
    QCOMPARE(entry["type"].toString(), QString("stdio"));
    QCOMPARE(entry["command"].toString(), QString("/usr/bin/node"));
    QCOMPARE(entry["args"].toArray(), QJsonArray{MCPServerInstaller::installedScriptPath()});
    QCOMPARE(QFile(ClaudeConfigService::claudeConfigPath()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
             QFileDevice::Permissions{});

    // Same command and script: the file is left as it is.
    const QString sameEntry = QString(R"({"projects":{"/p":{}},"mcpServers":{"velmo":{"type":"sse","command":"/usr/bin/node","args":["%1","--x"]}}})")
                                  .arg(MCPServerInstaller::installedScriptPath());
    writeFile(ClaudeConfigService::claudeConfigPath(), sameEntry.toUtf8());
    QCOMPARE(service.registerMCPServer(node("/usr/bin/node")), ConfigurationFailure{});
    QCOMPARE(readFile(ClaudeConfigService::claudeConfigPath()), sameEntry.toUtf8());

    // Another command: replaced, the rest kept.
    QCOMPARE(service.registerMCPServer(node("/opt/node")), ConfigurationFailure{});
    written = readJsonObject(ClaudeConfigService::claudeConfigPath());
    QVERIFY(written.contains("projects"));
    QCOMPARE(written["mcpServers"].toObject()["velmo"].toObject()["command"].toString(), QString("/opt/node"));
    QCOMPARE(written["mcpServers"].toObject()["velmo"].toObject()["args"].toArray().size(), 1);
}

void TestClaudeConfigService::registrationLeavesAnUnreadableFileAlone_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("invalid") << QByteArray("{\"mcpServers\": ");
    QTest::newRow("array") << QByteArray("[1,2]");
}

void TestClaudeConfigService::registrationLeavesAnUnreadableFileAlone()
{
    QFETCH(QByteArray, content);
    writeFile(ClaudeConfigService::claudeConfigPath(), content);
    ClaudeConfigService service = makeService();
    const ConfigurationFailure failure = service.registerMCPServer(node("/usr/bin/node"));
    QVERIFY(failure);
    QCOMPARE(failure->kind, ConfigurationError::Kind::configFileUnreadable);
    QCOMPARE(readFile(ClaudeConfigService::claudeConfigPath()), content);
}

void TestClaudeConfigService::verifyRunsAllSteps()
{
    ClaudeConfigService service = makeService();
    service.runtimeDetector().setCandidates({});
    fakeRuntime(m_dir->path() + "/path", "node", "v22.1.0"); // found on the login PATH
    QCOMPARE(QCoro::waitFor(service.verifyConfiguration()), ConfigurationFailure{});
    const QJsonObject written = readJsonObject(ClaudeConfigService::claudeConfigPath());
    QCOMPARE(written["mcpServers"].toObject()["velmo"].toObject()["command"].toString(), m_dir->path() + "/path/node");
}

VELMO_TEST_MAIN(TestClaudeConfigService)
#include "tst_claude_config_service.moc"
