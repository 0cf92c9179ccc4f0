#include "chat/SlashCommandRegistry.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace velmo;
using velmo::test::writeFile;

namespace {

Routine routine(const QString& id, const QString& name, const QString& department, const QString& agentName)
{
    Routine r;
    r.id = id;
    r.name = name;
    r.departmentId = department;
    r.agentName = agentName;
    r.purpose = "Purpose of " + name;
    return r;
}

Template organizationWith(const QList<Department>& departments)
{
    Template t;
    t.departments = departments;
    return t;
}

} // namespace

class SlashCommandCatalogueTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The provider commands are read once per process from the (isolated) home.
        writeFile(QDir::homePath() + "/.claude/commands/review.md", "---\nname: review\ndescription: Review code\n---\n");
    }

    void categoriesRoundTripTheirLabels()
    {
        QStringList labels;
        for (SlashCommandCategory c : allSlashCommandCategories()) {
            labels << rawValue(c);
            QCOMPARE(slashCommandCategoryFromRaw(rawValue(c)), c);
        }
        QCOMPARE(labels, QStringList({"Commands", "Skills", "Routine"}));
        QVERIFY(!slashCommandCategoryFromRaw("skills"));
    }

    void builtinsNameTheCurrentModel_data()
    {
        QTest::addColumn<std::optional<AIModel>>("model");
        QTest::addColumn<QString>("description");
        QTest::newRow("none") << std::optional<AIModel>() << "Cycle model (Current: Default)";
        QTest::newRow("sonnet") << std::optional<AIModel>(AIModel::sonnet) << "Cycle model (Current: Sonnet)";
        QTest::newRow("haiku") << std::optional<AIModel>(AIModel::haiku) << "Cycle model (Current: Haiku)";
    }
    void builtinsNameTheCurrentModel()
    {
        QFETCH(std::optional<AIModel>, model);
        QFETCH(QString, description);
        const auto commands = SlashCommandRegistry::allCommands(AIProvider::codex, std::nullopt, std::nullopt, model);
        QCOMPARE(commands.size(), 6);
        QStringList names;
        for (const auto& c : commands)
            names << c.name;
        QCOMPARE(names, QStringList({"clear", "compact", "plan", "model", "fast", "resume"}));
        QCOMPARE(commands[3].description, description);
        QCOMPARE(commands[3].id, QString("builtin-model"));
    }

    void claudeAddsCommandFilesAndRoutinesFollowForBothProviders()
    {
        Agent writer;
        writer.id = "content/writer";
        writer.name = "Writer";
        writer.departmentId = "content";
        Department content;
        content.id = "content";
        content.routines = {routine("content/daily-brief", "Daily Brief", "content", "Editor")};
        Department ops;
        ops.id = "ops";
        ops.routines = {routine("ops/sync", "Weekly Sync", "ops", "Writer"),
                        routine("ops/other", "Other", "ops", "Someone")};
        const Template org = organizationWith({content, ops});

        const auto claude = SlashCommandRegistry::allCommands(AIProvider::claude, writer, org, std::nullopt);
        QCOMPARE(claude.size(), 9);
        QCOMPARE(claude[6], (SlashCommand{"skill-review", "review", "Review code", SlashCommandCategory::provider}));
        QCOMPARE(claude[7], (SlashCommand{"routine-content/daily-brief", "daily-brief", "Purpose of Daily Brief",
                                          SlashCommandCategory::routine}));
        QCOMPARE(claude[8].name, QString("weekly-sync"));

        const auto codex = SlashCommandRegistry::allCommands(AIProvider::codex, writer, org, std::nullopt);
        QCOMPARE(codex.size(), 8);
        QCOMPARE(codex[6].category, SlashCommandCategory::routine);
        QCOMPARE(SlashCommandRegistry::allCommands(AIProvider::codex, writer, std::nullopt, std::nullopt).size(), 6);
        QCOMPARE(SlashCommandRegistry::allCommands(AIProvider::codex, std::nullopt, org, std::nullopt).size(), 6);
    }

    void providerCommandsAreReadOncePerProcess()
    {
        QCOMPARE(SlashCommandRegistry::providerCommands().size(), 1);
        writeFile(QDir::homePath() + "/.claude/commands/late.md", "---\nname: late\n---\n");
        QCOMPARE(SlashCommandRegistry::providerCommands().size(), 1);
    }

    void parsesCommandFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("name"); // empty: no command
        QTest::addColumn<QString>("description");
        QTest::newRow("plain") << QByteArray("---\nname: deploy\ndescription: Ship it\n---\nbody") << "deploy" << "Ship it";
        QTest::newRow("quoted") << QByteArray("---\nname: \"fix\"\ndescription: \"Fix \"all\" bugs\"\n---\n") << "fix"
                                << "Fix \"all\" bugs";
        QTest::newRow("colons kept") << QByteArray("---\nname: a:b\n---\n") << "a:b" << "";
        QTest::newRow("no name") << QByteArray("---\ndescription: only\n---\n") << "" << "";
        QTest::newRow("blank name") << QByteArray("---\nname:   \n---\n") << "" << "";
        QTest::newRow("empty quotes") << QByteArray("---\nname: \"\"\n---\n") << "" << "";
        QTest::newRow("leading empty line") << QByteArray("\n---\nname: x\n---\n") << "" << "";
        QTest::newRow("indented name") << QByteArray("---\n  name: x\n---\n") << "" << "";
        QTest::newRow("name in body") << QByteArray("---\ndescription: d\n---\nname: x\n") << "" << "";
        QTest::newRow("later key wins") << QByteArray("---\nname: a\nname: b\n---\n") << "b" << "";
        QTest::newRow("not utf-8") << QByteArray("---\nname: \xff\xfe\n---\n") << "" << "";
    }
    void parsesCommandFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, name);
        QFETCH(QString, description);
        QTemporaryDir dir;
        writeFile(dir.filePath("cmd.md"), content);
        const auto command = SlashCommandRegistry::parseCommandFile(dir.filePath("cmd.md"));
        if (name.isEmpty()) {
            QVERIFY(!command);
            return;
        }
        QVERIFY(command);
        QCOMPARE(command->id, "skill-" + name);
        QCOMPARE(command->name, name);
        QCOMPARE(command->description, description);
        QCOMPARE(command->category, SlashCommandCategory::provider);
    }

    void folderListingSkipsHiddenAndNonMarkdown()
    {
        QTemporaryDir dir;
        writeFile(dir.filePath("b.md"), "---\nname: b\n---\n");
        writeFile(dir.filePath("sub/a.md"), "---\nname: a\n---\n");
        writeFile(dir.filePath(".hidden/c.md"), "---\nname: c\n---\n");
        writeFile(dir.filePath(".d.md"), "---\nname: d\n---\n");
        writeFile(dir.filePath("e.MD"), "---\nname: e\n---\n");
        writeFile(dir.filePath("f.txt"), "---\nname: f\n---\n");
        QStringList names;
        for (const auto& c : SlashCommandRegistry::readCommandFolder(dir.path()))
            names << c.name;
        QCOMPARE(names, QStringList({"b", "a"}));
        QVERIFY(SlashCommandRegistry::readCommandFolder(dir.filePath("missing")).isEmpty());
    }
};

VELMO_TEST_MAIN(SlashCommandCatalogueTest)
#include "tst_slash_command_catalogue.moc"
