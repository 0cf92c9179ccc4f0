// The workspaces' MCP conflict resolver over the providers' conflict service:
// a detected conflict round-trips as an opaque value, the user's answer
// rewrites the project's .mcp.json and is remembered, and a value that did not
// come from detection changes nothing.
#include "core/SettingsStore.h"
#include "app/environment/MCPConflictResolverAdapter.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QTemporaryDir>

using namespace velmo;
using velmo::test::readFile;
using velmo::test::readJsonObject;
using velmo::test::writeFile;

namespace {

const QByteArray kProjectServers = R"({"mcpServers":{"db":{"command":"pg"}}})";

} // namespace

class TestMCPConflictResolver : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_repo;

    // What a caller might hand in that detection never made.
    QVariant forged(const QString& kind) const
    {
        if (kind == QLatin1String("text"))
            return m_repo + "/.mcp.json";
        if (kind == QLatin1String("look-alike map"))
            return QVariantMap{{"gitRoot", m_repo}, {"mcpJsonPath", m_repo + "/.mcp.json"},
                               {"existingServers", QStringList{"db"}}};
        return {};
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_repo = m_dir->filePath("repo");
        QDir().mkpath(m_repo + "/.git");
        writeFile(m_repo + "/.mcp.json", kProjectServers);
        writeFile(QDir::homePath() + "/.claude.json",
                  R"({"mcpServers":{"velmo":{"command":"/usr/bin/node","args":["/h/.velmo/mcp-server/velmo-mcp.mjs"]}}})");
    }

    void anAnswerRewritesTheFileAndIsRemembered()
    {
        SettingsStore settings(m_dir->filePath("settings.json"));
        MCPConflictResolverAdapter resolver(settings);
        const std::optional<QVariant> conflict = resolver.detectMCPConflict(m_repo);
        QVERIFY(conflict);
        QVERIFY(!resolver.savedMCPConflictChoice(*conflict));

        resolver.resolveMCPConflict(*conflict, false);
        resolver.saveMCPConflictChoice(false, *conflict);
        const QJsonObject servers = readJsonObject(m_repo + "/.mcp.json")["mcpServers"].toObject();
        QCOMPARE(servers.keys(), (QStringList{"db", "velmo"}));
        QCOMPARE(readFile(m_repo + "/.mcp.json.bak"), kProjectServers);
        QVERIFY(!resolver.detectMCPConflict(m_repo));

        // The same servers again: the remembered answer holds.
        writeFile(m_repo + "/.mcp.json", kProjectServers);
        const std::optional<QVariant> again = resolver.detectMCPConflict(m_repo);
        QVERIFY(again);
        QCOMPARE(resolver.savedMCPConflictChoice(*again), std::optional<bool>(false));
    }

    void aValueNotFromDetectionChangesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("none") << "none";
        QTest::newRow("text") << "text";
        QTest::newRow("look-alike map") << "look-alike map";
    }
    void aValueNotFromDetectionChangesNothing()
    {
        QFETCH(QString, kind);
        const QVariant value = forged(kind);
        SettingsStore settings(m_dir->filePath("settings.json"));
        MCPConflictResolverAdapter resolver(settings);
        resolver.resolveMCPConflict(value, true);
        resolver.saveMCPConflictChoice(true, value);
        QCOMPARE(readFile(m_repo + "/.mcp.json"), kProjectServers);
        QVERIFY(!QFile::exists(m_repo + "/.mcp.json.bak"));
        QVERIFY(!resolver.savedMCPConflictChoice(value));
        QVERIFY(!resolver.savedMCPConflictChoice(*resolver.detectMCPConflict(m_repo)));
    }
};

VELMO_TEST_MAIN(TestMCPConflictResolver)
#include "tst_mcp_conflict_resolver.moc"
