#include "chat/PastedTextClip.h"
#include "chat/ToolActivity.h"
#include "chat/TouchedFile.h"
#include "support/TestEnvironment.h"

using namespace velmo;

namespace {

MessageContent call(const QString& id, const QString& tool, const std::optional<QString>& input,
                    ToolCallStatus status = ToolCallStatus::completed)
{
    return ToolCallContent{id, tool, input, status};
}

RichMessage message(const QString& id, MessageRole role, QList<MessageContent> content = {},
                    MessageStatus status = MessageStatus::completed)
{
    RichMessage m;
    m.id = id;
    m.role = role;
    m.status = status;
    m.content = std::move(content);
    return m;
}

} // namespace

class TouchedFilesTest : public QObject {
    Q_OBJECT
private slots:
    void extractsPaths_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("path"); // empty: none
        QTest::newRow("bare absolute") << "  /src/main.cpp \n" << "/src/main.cpp";
        QTest::newRow("json") << "{\"file_path\": \"rel/a.txt\", \"content\": \"x\"}" << "rel/a.txt";
        QTest::newRow("broken json with key") << "{\"file_path\" : \"/x/y.md\", \"content\": \"unterminated" << "/x/y.md";
        QTest::newRow("json without text path") << "{\"file_path\": 3}" << "";
        QTest::newRow("bare relative") << "src/main.cpp" << "";
        QTest::newRow("two lines") << "/a\n/b" << "";
    }
    void extractsPaths()
    {
        QFETCH(QString, input);
        QFETCH(QString, path);
        const auto found = extractFilePath(input);
        QCOMPARE(found.value_or(QString()), path);
    }

    void shortensDirectories_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("directory");
        QTest::newRow("deep") << "/home/ann/shop/src/app.ts" << "app.ts" << "shop/src";
        QTest::newRow("under root") << "/hosts" << "hosts" << "/";
        QTest::newRow("bare name") << "notes.md" << "notes.md" << "/";
        QTest::newRow("one folder under root") << "/etc/hosts" << "hosts" << "/etc";
        QTest::newRow("relative one folder") << "docs/a.md" << "a.md" << "docs";
    }
    void shortensDirectories()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, directory);
        const QString input = "{\"file_path\": \"" + path + "\"}";
        const auto files = touchedFiles({call("c1", "Write", input)});
        QCOMPARE(files.size(), 1);
        QCOMPARE(files[0].name, name);
        QCOMPARE(files[0].directory, directory);
        QCOMPARE(files[0].id, "c1-" + path);
    }

    void strongerActionWinsWithinAMessage()
    {
        const auto editThenWrite = touchedFiles({call("e1", "Edit", "/a.txt"), call("w1", "Write", "/a.txt")});
        QCOMPARE(editThenWrite.size(), 1);
        QCOMPARE(editThenWrite[0].action, QString("Created"));
        QCOMPARE(editThenWrite[0].id, QString("w1-/a.txt"));
        const auto twoEdits = touchedFiles({call("e1", "Edit", "/a.txt"), call("e2", "Edit", "/a.txt")});
        QCOMPARE(twoEdits[0].id, QString("e1-/a.txt"));
        // Unfinished calls, unknown tools, lower-case names and missing inputs touch nothing.
        const auto none = touchedFiles({call("p", "Write", "/b", ToolCallStatus::executing),
                                        call("f", "Edit", "/b", ToolCallStatus::failed), call("x", "write", "/b"),
                                        call("g", "Grep", "/b"), call("n", "Write", std::nullopt)});
        QVERIFY(none.isEmpty());
    }

    void turnCacheKeepsCreatedAndEditedFilesOfFinishedTurns()
    {
        const QList<RichMessage> messages{
            message("u1", MessageRole::user),
            message("a1", MessageRole::assistant, {call("w", "Write", "/p/new.rs")}),
            message("a2", MessageRole::assistant, {call("e", "Edit", "/p/new.rs"), call("r", "Read", "/p/read.md"),
                                                   call("e2", "Edit", "/p/b.json")}),
            message("u2", MessageRole::user),
            message("a3", MessageRole::assistant, {call("r2", "Read", "/p/only-read.md")}),
            message("u3", MessageRole::user),
            message("a4", MessageRole::assistant, {call("w4", "Write", "/p/later.txt")}),
        };
        const TurnFilesCache finished = buildTurnFilesCache(messages, false);
        QCOMPARE(finished.keys().size(), 2);
        const auto first = finished.value("a2");
        QCOMPARE(first.size(), 2);
        QCOMPARE(first[0].path, QString("/p/b.json"));
        QCOMPARE(first[1].path, QString("/p/new.rs"));
        QCOMPARE(first[1].action, QString("Created"));
        QCOMPARE(first[0].iconName(), QString("doc.badge.gearshape"));
        QCOMPARE(first[1].iconName(), QString("doc.text"));
        QVERIFY(finished.contains("a4"));
        // The newest answer gets its summary only once processing has ended.
        QVERIFY(!buildTurnFilesCache(messages, true).contains("a4"));
    }

    void answerFollowedBySystemMessageClosesNoTurn()
    {
        const QList<RichMessage> messages{message("u", MessageRole::user),
                                          message("a", MessageRole::assistant, {call("w", "Write", "/x.txt")}),
                                          message("s", MessageRole::system)};
        QVERIFY(buildTurnFilesCache(messages, false).isEmpty());
    }

    void iconsByExtension_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("icon");
        QTest::newRow("no extension") << "/bin/tool" << "doc";
        QTest::newRow("capital JSON") << "/a/B.JSON" << "doc.badge.gearshape";
        QTest::newRow("markdown") << "/a/readme.md" << "doc.plaintext";
        QTest::newRow("other") << "/a/pic.png" << "doc";
    }
    void iconsByExtension()
    {
        QFETCH(QString, path);
        QFETCH(QString, icon);
        QCOMPARE((TouchedFile{"i", "", "", path, "Created"}.iconName()), icon);
    }

    void activityLabels_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("icon");
        QTest::newRow("WebFetch any case") << "WEBfetch" << "Fetching webpage" << "globe";
        QTest::newRow("Read") << "Read" << "Reading file" << "doc.text";
        QTest::newRow("unknown keeps case") << "MyTool" << "Using MyTool" << "gear";
        QTest::newRow("contains only") << "ReadMore" << "Using ReadMore" << "gear";
    }
    void activityLabels()
    {
        QFETCH(QString, tool);
        QFETCH(QString, text);
        QFETCH(QString, icon);
        QCOMPARE(toolActivityText(tool), text);
        QCOMPARE(toolActivityIcon(tool), icon);
    }

    void clipLabels_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("label");
        QTest::newRow("two lines and a trailing feed") << "one\ntwo\n" << QString::fromUtf8("Pasted text · 3 lines");
        QTest::newRow("accented") << QString::fromUtf8("caf\u00e9s") << QString::fromUtf8("Pasted text · 6 chars");
        QTest::newRow("carriage return is no line") << "a\rb" << QString::fromUtf8("Pasted text · 3 chars");
    }
    void clipLabels()
    {
        QFETCH(QString, text);
        QFETCH(QString, label);
        QCOMPARE(PastedTextClip::make(text).label(), label);
    }
};

VELMO_TEST_MAIN(TouchedFilesTest)
#include "tst_touched_files.moc"
