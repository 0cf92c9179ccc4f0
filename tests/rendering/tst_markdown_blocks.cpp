// The chat's line-based block parser and the block cache.
#include "rendering/MarkdownBlockModel.h"
#include "rendering/MarkdownBlockParser.h"
#include "rendering/RenderCaches.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace velmo;

namespace {

// A block as one short line: "kind[parameters]:content".
QString describe(const MarkdownBlock& block)
{
    switch (block.kind) {
    case MarkdownBlockKind::heading:
        return QStringLiteral("h%1:%2").arg(block.level).arg(block.content);
    case MarkdownBlockKind::codeBlock:
        return QStringLiteral("code[%1]:%2").arg(block.language.value_or(QStringLiteral("none")), block.content);
    case MarkdownBlockKind::listItem:
        return block.ordered ? QStringLiteral("item%1:%2").arg(block.index).arg(block.content)
                             : QStringLiteral("item-:%1").arg(block.content);
    case MarkdownBlockKind::table:
        return QStringLiteral("table:%1").arg(block.table.headers.join(u','));
    case MarkdownBlockKind::paragraph:
        return QStringLiteral("p:%1").arg(block.content);
    case MarkdownBlockKind::blockquote:
        return QStringLiteral("quote:%1").arg(block.content);
    case MarkdownBlockKind::horizontalRule:
        return QStringLiteral("rule:%1").arg(block.content);
    default:
        return QStringLiteral("other:%1").arg(block.content);
    }
}

QStringList describeAll(const QList<MarkdownBlock>& blocks)
{
    QStringList out;
    for (const MarkdownBlock& block : blocks)
        out.append(describe(block));
    return out;
}

using Align = MarkdownTableAlignment;

} // namespace

class TestMarkdownBlocks : public QObject {
    Q_OBJECT
private slots:
    void parsesLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("blocks");

        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("blank lines") << "\n  \n\t\n" << QStringList{};
        QTest::newRow("two-line paragraph") << "Hello\nworld" << QStringList{"p:Hello\nworld"};
        QTest::newRow("indented paragraph") << "  indented" << QStringList{"p:indented"};
        QTest::newRow("fence with language") << "```js\n\nlet a = 1\n\n```" << QStringList{"code[js]:let a = 1"};
        QTest::newRow("unterminated fence") << "```\nstill typing" << QStringList{"code[none]:still typing"};
        QTest::newRow("fence opened on the last line") << "text\n```sh" << QStringList{"p:text", "code[sh]:"};
        QTest::newRow("markdown inside a fence stays") << "```\n# Head\n- x\n```" << QStringList{"code[none]:# Head\n- x"};
        QTest::newRow("any fence line closes") << "```\na\n```python\nafter" << QStringList{"code[none]:a", "p:after"};
        QTest::newRow("headings 1-4") << "# a\n## b\n### c\n#### d"
                                      << QStringList{"h1:a", "h2:b", "h3:c", "h4:d"};
        QTest::newRow("heading keeps extra blank") << "#  Title" << QStringList{"h1: Title"};
        QTest::newRow("no blank after hash") << "#Title" << QStringList{"p:#Title"};
        QTest::newRow("five hashes") << "##### five" << QStringList{"p:##### five"};
        QTest::newRow("running ordinals") << "5. five\n7. seven" << QStringList{"item1:five", "item2:seven"};
        QTest::newRow("blank line resets ordinal") << "1. a\n\n1. b" << QStringList{"item1:a", "item1:b"};
        QTest::newRow("heading keeps counting") << "1. a\n# Head\n1. b" << QStringList{"item1:a", "h1:Head", "item2:b"};
        QTest::newRow("unordered item resets") << "1. a\n- b\n1. c" << QStringList{"item1:a", "item-:b", "item1:c"};
        QTest::newRow("paragraph line keeps counting") << "1. a\ntext\n2. b" << QStringList{"item1:a", "p:text", "item2:b"};
        QTest::newRow("star item") << "* star" << QStringList{"item-:star"};
        QTest::newRow("no blank after the full stop") << "1.a" << QStringList{"p:1.a"};
        QTest::newRow("bracket is no marker") << "1)" << QStringList{"p:1)"};
        QTest::newRow("quote") << "> said\n>no" << QStringList{"quote:said", "p:>no"};
        QTest::newRow("rules") << "---\n***\n___" << QStringList{"rule:", "rule:", "rule:"};
        QTest::newRow("rule needs exact text") << "--- \n----" << QStringList{"p:--- \n----"};
        QTest::newRow("no setext heading") << "Intro\n---" << QStringList{"p:Intro", "rule:"};
        QTest::newRow("table then paragraph") << "a | b\n--- | ---\n1 | 2\n\nafter" << QStringList{"table:a,b", "p:after"};
        QTest::newRow("no separator, no table") << "x | y\nplain text" << QStringList{"p:x | y\nplain text"};
        QTest::newRow("list item wins over table") << "- a | b\n---|---" << QStringList{"item-:a | b", "p:---|---"};
        QTest::newRow("lone rule makes a one-line header") << "a | b\n---" << QStringList{"table:a,b"};
        QTest::newRow("paragraph flushed by heading") << "one\ntwo\n# h" << QStringList{"p:one\ntwo", "h1:h"};
        QTest::newRow("carriage return stays") << "a\r\nb" << QStringList{"p:a\r\nb"};
    }

    void parsesLines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, blocks);
        QCOMPARE(describeAll(parseMarkdownBlocks(text)), blocks);
    }

    void parsesTables_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<MarkdownTable>("table");

        QTest::newRow("plain separator")
            << "a | b\n--- | ---\n1 | 2"
            << MarkdownTable{{"a", "b"}, {{"1", "2"}}, {Align::leading, Align::leading}};
        QTest::newRow("alignments, short and long rows")
            << "| a | b | c |\n|:--|:-:|--:|\n| x |\n| 1 | 2 | 3 | 4 |"
            << MarkdownTable{{"a", "b", "c"}, {{"x", "", ""}, {"1", "2", "3"}},
                             {Align::leading, Align::center, Align::trailing}};
        QTest::newRow("escaped bar")
            << "| a \\| b | c |\n|---|---|\n| 1 \\| 2 | 3 |"
            << MarkdownTable{{"a | b", "c"}, {{"1 | 2", "3"}}, {Align::leading, Align::leading}};
        QTest::newRow("empty cell kept")
            << "a||b\n-|-|-"
            << MarkdownTable{{"a", "", "b"}, {}, {Align::leading, Align::leading, Align::leading}};
        QTest::newRow("fewer alignments than headers")
            << "a | b | c\n--: | ---"
            << MarkdownTable{{"a", "b", "c"}, {}, {Align::trailing, Align::leading, Align::leading}};
        QTest::newRow("rows end at a line without a bar")
            << "a | b\n---|---\n1 | 2\nplain"
            << MarkdownTable{{"a", "b"}, {{"1", "2"}}, {Align::leading, Align::leading}};
    }

    void parsesTables()
    {
        QFETCH(QString, text);
        QFETCH(MarkdownTable, table);
        const QList<MarkdownBlock> blocks = parseMarkdownBlocks(text);
        QVERIFY(!blocks.isEmpty());
        QCOMPARE(blocks.first().kind, MarkdownBlockKind::table);
        QCOMPARE(blocks.first().content, QString());
        QCOMPARE(blocks.first().table.headers, table.headers);
        QCOMPARE(blocks.first().table.rows, table.rows);
        QCOMPARE(blocks.first().table.alignments, table.alignments);
    }

    void recognisesSeparators_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("separator");
        QTest::newRow("aligned") << "|---|:---:|--:|" << true;
        QTest::newRow("no outer bars") << "--- | ---" << true;
        QTest::newRow("lone rule") << "---" << true;
        QTest::newRow("empty piece") << "| - | |" << false;
        QTest::newRow("equals") << "|===|" << false;
        QTest::newRow("words") << "| a | b |" << false;
        QTest::newRow("bars only") << "|||" << false;
    }

    void recognisesSeparators()
    {
        QFETCH(QString, line);
        QFETCH(bool, separator);
        QCOMPARE(markdown::isTableSeparator(line), separator);
    }

    void numbersBlockIdsByPositionAndContent()
    {
        const QList<MarkdownBlock> blocks = parseMarkdownBlocks(QStringLiteral("A\n\nA"));
        QCOMPARE(blocks.size(), 2);
        QVERIFY(blocks[0].id.startsWith(QStringLiteral("0-")));
        QVERIFY(blocks[1].id.startsWith(QStringLiteral("1-")));
        QCOMPARE(blocks[0].id.mid(2), blocks[1].id.mid(2));
        QCOMPARE(parseMarkdownBlocks(QStringLiteral("A\n\nA")), blocks);
    }

    void keepsEarlierIdsWhileTextGrows()
    {
        const QList<MarkdownBlock> before = parseMarkdownBlocks(QStringLiteral("# Title\n\nFirst"));
        const QList<MarkdownBlock> after = parseMarkdownBlocks(QStringLiteral("# Title\n\nFirst part\n\n- more"));
        QCOMPARE(after[0].id, before[0].id);
        QVERIFY(after[1].id != before[1].id);
    }

    void cacheHitReturnsTheSameBlocks()
    {
        const QString text = QStringLiteral("# Cached\n\nsome text\n\n```\ncode\n```");
        QVERIFY(!hasCachedMarkdownBlocks(text));
        const QList<MarkdownBlock> first = cachedMarkdownBlocks(text);
        QVERIFY(hasCachedMarkdownBlocks(text));
        const QList<MarkdownBlock> second = cachedMarkdownBlocks(text);
        QCOMPARE(second.size(), first.size());
        for (qsizetype i = 0; i < first.size(); ++i)
            QCOMPARE(second[i].id, first[i].id);
        QCOMPARE(second, parseMarkdownBlocks(text));
    }

    void cacheKeepsDifferentTextsApart()
    {
        QCOMPARE(describeAll(cachedMarkdownBlocks(QStringLiteral("# one"))), QStringList{"h1:one"});
        QCOMPARE(describeAll(cachedMarkdownBlocks(QStringLiteral("# two"))), QStringList{"h1:two"});
        QCOMPARE(describeAll(cachedMarkdownBlocks(QStringLiteral("# one"))), QStringList{"h1:one"});
    }

    void cacheEvictsBeyondItsLimit()
    {
        const QString first = QStringLiteral("evicted 0");
        cachedMarkdownBlocks(first);
        for (int i = 1; i <= kBlockCacheLimit; ++i)
            cachedMarkdownBlocks(QStringLiteral("evicted %1").arg(i));
        QVERIFY(!hasCachedMarkdownBlocks(first));
        QCOMPARE(describeAll(cachedMarkdownBlocks(first)), QStringList{"p:evicted 0"});
    }

    void modelUpdatesOnlyChangedRows()
    {
        MarkdownBlockModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setText(QStringLiteral("# Title\n\nFirst"));
        QCOMPARE(model.rowCount(), 2);
        QPersistentModelIndex title = model.index(0);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        model.setText(QStringLiteral("# Title\n\nFirst part\n\n3. more"));
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(inserted.size(), 1);
        QVERIFY(title.isValid());
        QCOMPARE(model.data(model.index(2), MarkdownBlockModel::MarkerRole).toString(), QStringLiteral("1."));
        QCOMPARE(model.data(model.index(0), MarkdownBlockModel::KindRole).toString(), QStringLiteral("heading"));
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        model.setText(QString());
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(removed.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestMarkdownBlocks)
#include "tst_markdown_blocks.moc"
