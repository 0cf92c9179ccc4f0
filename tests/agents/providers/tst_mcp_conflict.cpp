// A project's .mcp.json against the global "velmo" registration: detection,
// both resolutions, the backup, and the remembered answer.
#include "agents/providers/MCPConflictService.h"
#include "core/SettingsStore.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>

using namespace velmo;
using velmo::test::readJsonObject;
using velmo::test::writeFile;

namespace {

const QByteArray kGlobalClaude =
    R"({"numStartups":3,"mcpServers":{"velmo":{"type":"stdio","command":"/usr/bin/node","args":["/h/.velmo/mcp-server/velmo-mcp.mjs"]},)"
    R"("secret":{"command":"x","env":{"TOKEN":"s3cret"}}}})";

} // namespace

class TestMCPConflict : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void detection_data();
    void detection();
    void claudeEntryWinsOverCodex();
    void codexEntryFromToml();
    void parseQuotedStrings();
    void resolution_data();
    void resolution();
    void noGlobalEntryRefusesToResolve();
    void rememberedChoiceHoldsWhileServersUnchanged();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SettingsStore> m_settings;
    QString m_repo;
};

void TestMCPConflict::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_repo = m_dir->path() + "/repo";
    QDir().mkpath(m_repo + "/.git");
    QDir().mkpath(m_repo + "/app/project");
    m_settings = std::make_unique<SettingsStore>(m_dir->path() + "/settings.json");
    writeFile(QDir::homePath() + "/.claude.json", kGlobalClaude);
    QFile::remove(QDir::homePath() + "/.codex/config.toml");
}

void TestMCPConflict::cleanup()
{
    QFile::remove(QDir::homePath() + "/.claude.json");
}

void TestMCPConflict::detection_data()
{
    QTest::addColumn<QByteArray>("mcpJson"); // empty: no file
    QTest::addColumn<bool>("conflict");
    QTest::addColumn<QStringList>("others");
    QTest::newRow("no file") << QByteArray() << false << QStringList{};
    QTest::newRow("no mcpServers") << QByteArray(R"({"x":1})") << false << QStringList{};
    QTest::newRow("mcpServers not an object") << QByteArray(R"({"mcpServers":[]})") << false << QStringList{};
    QTest::newRow("invalid json") << QByteArray("{nope") << false << QStringList{};
    QTest::newRow("empty servers") << QByteArray(R"({"mcpServers":{}})") << true << QStringList{};
    QTest::newRow("other servers only") << QByteArray(R"({"mcpServers":{"zeta":{},"alpha":{}}})") << true
                                        << QStringList{"alpha", "zeta"};
    QTest::newRow("same first argument, other command")
        << QByteArray(R"({"mcpServers":{"velmo":{"command":"bun","args":["/h/.velmo/mcp-server/velmo-mcp.mjs","--x"]}}})")
        << false << QStringList{};
    QTest::newRow("other first argument")
        << QByteArray(R"({"mcpServers":{"velmo":{"args":["/old.mjs"]},"db":{}}})") << true << QStringList{"db"};
    QTest::newRow("args not texts") << QByteArray(R"({"mcpServers":{"velmo":{"args":[1]}}})") << true
                                    << QStringList{};
}

void TestMCPConflict::detection()
{
    QFETCH(QByteArray, mcpJson);
    QFETCH(bool, conflict);
    QFETCH(QStringList, others);
    if (!mcpJson.isEmpty())
        writeFile(m_repo + "/.mcp.json", mcpJson);
    MCPConflictService service(*m_settings);
    const auto found = service.detectMCPConflict(m_repo + "/app/project");
    QCOMPARE(found.has_value(), conflict);
    if (found) {
        QCOMPARE(found->gitRoot, m_repo);
        QCOMPARE(found->mcpJsonPath, m_repo + "/.mcp.json");
        QCOMPARE(found->existingServers, others);
    }
    // Outside any repository there is never a conflict.
    QTemporaryDir outside;
    QVERIFY(!service.detectMCPConflict(outside.path()));
}

void TestMCPConflict::claudeEntryWinsOverCodex()
{
    writeFile(QDir::homePath() + "/.codex/config.toml",
              "[mcp_servers.velmo]\ncommand = \"/codex/node\"\nargs = [\"/codex/script.mjs\"]\n");
    QCOMPARE(MCPConflictService::globalEntry()->value("command").toString(), QString("/usr/bin/node"));
    QFile::remove(QDir::homePath() + "/.claude.json");
    QCOMPARE(MCPConflictService::globalEntry()->value("command").toString(), QString("/codex/node"));
    QFile::remove(QDir::homePath() + "/.codex/config.toml");
    QVERIFY(!MCPConflictService::globalEntry());
}

void TestMCPConflict::codexEntryFromToml()
{
    QFile::remove(QDir::homePath() + "/.claude.json");
    writeFile(QDir::homePath() + "/.codex/config.toml",
              "model = \"x\"\n[mcp_servers.other]\nargs = [\"no\"]\n[mcp_servers.velmo]\n  command = \"/n\"\n"
              "  args = [\"/a b.mjs\", \"--flag\"]\n[profile]\ncommand = \"later\"\n");
    const auto entry = MCPConflictService::loadCodexGlobalMCPEntry();
    QVERIFY(entry);
    QCOMPARE(entry->value("type").toString(), QString("stdio"));
    QCOMPARE(entry->value("command").toString(), QString("/n"));
    QCOMPARE(entry->value("args").toArray(), QJsonArray({"/a b.mjs", "--flag"}));
    writeFile(QDir::homePath() + "/.codex/config.toml", "[mcp_servers.velmo]\ncommand = \"/n\"\n");
    QVERIFY(!MCPConflictService::loadCodexGlobalMCPEntry());
}

void TestMCPConflict::parseQuotedStrings()
{
    QCOMPARE(MCPConflictService::parseQuotedStrings(R"(args = ["a\"b", "c\\d", "open)"),
             QStringList({"a\"b", "c\\d"}));
}

void TestMCPConflict::resolution_data()
{
    QTest::addColumn<MCPConflictChoice>("choice");
    QTest::addColumn<QStringList>("servers");
    QTest::newRow("merge") << MCPConflictChoice::merge << QStringList{"db", "velmo"};
    QTest::newRow("velmo only") << MCPConflictChoice::velmoOnly << QStringList{"velmo"};
}

void TestMCPConflict::resolution()
{
    QFETCH(MCPConflictChoice, choice);
    QFETCH(QStringList, servers);
    const QByteArray original = R"({"other":true,"mcpServers":{"velmo":{"args":["/old.mjs"]},"db":{"command":"pg"}}})";
    writeFile(m_repo + "/.mcp.json", original);
    MCPConflictService service(*m_settings);
    const auto conflict = service.detectMCPConflict(m_repo);
    QVERIFY(conflict);
    QVERIFY(service.resolveMCPConflict(*conflict, choice));

    const QJsonObject written = readJsonObject(m_repo + "/.mcp.json");
    QCOMPARE(written.keys(), QStringList{"mcpServers"});
    QCOMPARE(written["mcpServers"].toObject().keys(), servers);
    QCOMPARE(written["mcpServers"]["velmo"]["args"].toArray().first().toString(),
             QString("/h/.velmo/mcp-server/velmo-mcp.mjs"));
    // Nothing but the velmo entry comes from the user's global configuration.
    QFile raw(m_repo + "/.mcp.json");
    raw.open(QIODevice::ReadOnly);
    const QByteArray text = raw.readAll();
    QVERIFY(!text.contains("s3cret"));
    QVERIFY(text.contains("\\/h\\/.velmo"));
    QFile backup(m_repo + "/.mcp.json.bak");
    QVERIFY(backup.open(QIODevice::ReadOnly));
    QCOMPARE(backup.readAll(), original);
    QVERIFY(!service.detectMCPConflict(m_repo));
}

void TestMCPConflict::noGlobalEntryRefusesToResolve()
{
    writeFile(m_repo + "/.mcp.json", R"({"mcpServers":{}})");
    MCPConflictService service(*m_settings);
    const auto conflict = service.detectMCPConflict(m_repo);
    QVERIFY(conflict);
    QFile::remove(QDir::homePath() + "/.claude.json");
    QVERIFY(!service.detectMCPConflict(m_repo));
    QVERIFY(!service.resolveMCPConflict(*conflict, MCPConflictChoice::merge));
    QFile file(m_repo + "/.mcp.json");
    file.open(QIODevice::ReadOnly);
    QCOMPARE(file.readAll(), QByteArray(R"({"mcpServers":{}})"));
}

void TestMCPConflict::rememberedChoiceHoldsWhileServersUnchanged()
{
    MCPConflictService service(*m_settings);
    MCPConflict conflict{m_repo, m_repo + "/.mcp.json", {"db"}};
    QVERIFY(!service.savedMCPConflictChoice(conflict));
    service.saveMCPConflictChoice(MCPConflictChoice::merge, conflict);
    QCOMPARE(service.savedMCPConflictChoice(conflict), std::optional(MCPConflictChoice::merge));
    QCOMPARE(m_settings->stringValue("mcp.conflict.choice." + m_repo), QString("merge"));
    // A second project folder in the same repository shares the answer.
    MCPConflict same{m_repo + "/", m_repo + "/.mcp.json", {"db"}};
    QCOMPARE(service.savedMCPConflictChoice(same), std::optional(MCPConflictChoice::merge));
    // The file's server set changed: ask again.
    MCPConflict changed{m_repo, m_repo + "/.mcp.json", {"db", "new"}};
    QVERIFY(!service.savedMCPConflictChoice(changed));
    m_settings->setValue("mcp.conflict.choice." + m_repo, "sometimes");
    QVERIFY(!service.savedMCPConflictChoice(conflict));
}

VELMO_TEST_MAIN(TestMCPConflict)
#include "tst_mcp_conflict.moc"
