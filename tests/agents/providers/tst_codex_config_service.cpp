// Codex's MCP registration: the real `codex mcp add` writes $CODEX_HOME/config.toml,
// read back with a TOML parser; Node.js version checks; a failing registration fails.
#include "LogLines.h"
#include "FakeModelServer.h"
#include "StandInFiles.h"
#include "agents/providers/BaseAIService.h"
#include "agents/providers/ChildProcessRunner.h"
#include "agents/providers/CodexConfigService.h"
#include "agents/providers/MCPServerInstaller.h"
#include "support/TestEnvironment.h"

#include <QTemporaryDir>
#include <qcoro/qcorotask.h>

using namespace velmo;
using velmo::test::useStandInScript;
using velmo::test::writeFile;

namespace {

QJsonObject readToml(const QString& path)
{
    QProcess reader;
    reader.start("node", {test::toolsFolder() + "/read-toml.mjs", path});
    reader.waitForFinished(30000);
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

} // namespace

class TestCodexConfigService : public QObject {
    Q_OBJECT
private slots:
    void init();
    void registrationIsWrittenByCodex();
    void oldNodeIsRefused();
    void failingRegistrationFails();

private:
    CodexConfigService makeService(const QString& pathFolder);
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestCodexConfigService::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    useStandInScript(m_dir->path() + "/resources", "// stand-in\n");
    const QString codex = test::realTool("codex");
    if (codex.isEmpty())
        QFAIL("the real codex is not installed: run scripts/setup (npm ci in tests/tools)");
    QDir().mkpath(BaseAIService::managedBinDirectory());
    QFile::remove(BaseAIService::managedBinDirectory() + "/codex");
    QVERIFY(QFile::link(codex, BaseAIService::managedBinDirectory() + "/codex"));
}

CodexConfigService TestCodexConfigService::makeService(const QString& pathFolder)
{
    QProcessEnvironment environment;
    environment.insert("PATH", pathFolder);
    environment.insert("HOME", QDir::homePath());
    environment.insert("CODEX_HOME", m_dir->path() + "/codex-home");
    QDir().mkpath(m_dir->path() + "/codex-home");
    return CodexConfigService(environment);
}

void TestCodexConfigService::registrationIsWrittenByCodex()
{
    const QString node = findProgram("node", QProcessEnvironment::systemEnvironment());
    QVERIFY(!node.isEmpty());
    CodexConfigService service = makeService(qEnvironmentVariable("PATH"));
    service.runtimeDetector().setCandidates({{JSRuntime::node, node}});
    // Run twice: the second registration replaces the first.
    QCOMPARE(QCoro::waitFor(service.verifyConfiguration()), ConfigurationFailure{});
    QCOMPARE(QCoro::waitFor(service.verifyConfiguration()), ConfigurationFailure{});
    const QJsonObject config = readToml(m_dir->path() + "/codex-home/config.toml");
    const QJsonObject velmo = config["mcp_servers"].toObject()["velmo"].toObject();
    QCOMPARE(velmo["command"].toString(), node);
    QCOMPARE(velmo["args"].toArray(), QJsonArray{MCPServerInstaller::installedScriptPath()});
}

void TestCodexConfigService::oldNodeIsRefused()
{
    writeFile(m_dir->path() + "/old/node", "#!/bin/sh\necho v18.19.0\n", true);
    CodexConfigService service = makeService(m_dir->path() + "/old");
    service.runtimeDetector().setCandidates({{JSRuntime::node, m_dir->path() + "/missing/node"}});
    std::optional<test::LogLines> lines(std::in_place);
    const auto failure = QCoro::waitFor(service.verifyConfiguration());
    QVERIFY(failure);
    QCOMPARE(describe(*failure), QString("Node.js 20.0 or newer is required for VELMO MCP. Found 18.19.0."));
    QCOMPARE(lines->problems(),
             QStringList({"codex.config: Node validation failed at " + m_dir->path()
                          + "/old/node: Node.js 20.0 or newer is required for VELMO MCP. Found 18.19.0."}));
    lines.reset();

    CodexConfigService none = makeService(m_dir->path() + "/empty");
    none.runtimeDetector().setCandidates({});
    QCOMPARE(describe(*QCoro::waitFor(none.verifyConfiguration())),
             QString("Node.js is not installed. Please install Node.js to use VELMO with Codex."));
}

void TestCodexConfigService::failingRegistrationFails()
{
    QFile::remove(BaseAIService::managedBinDirectory() + "/codex");
    writeFile(BaseAIService::managedBinDirectory() + "/codex", "#!/bin/sh\necho 'cannot write config' >&2\nexit 3\n", true);
    CodexConfigService service = makeService(qEnvironmentVariable("PATH"));
    const auto failure = QCoro::waitFor(service.registerMCPServer("/usr/bin/node", "/s.mjs"));
    QVERIFY(failure);
    QCOMPARE(failure->kind, ConfigurationError::Kind::mcpConfigFailed);
    QVERIFY(describe(*failure).contains("cannot write config"));
}

VELMO_TEST_MAIN(TestCodexConfigService)
#include "tst_codex_config_service.moc"
