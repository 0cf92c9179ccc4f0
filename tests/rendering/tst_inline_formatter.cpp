// The inline scan, its cache, and how runs become character formats.
#include "rendering/InlineFormatter.h"
#include "rendering/MarkdownLinks.h"
#include "rendering/MarkdownTableLayout.h"
#include "rendering/RenderCaches.h"
#include "rendering/RunFormats.h"
#include "ui/theme/ThemeTokens.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

using namespace velmo;

namespace {

// Runs as "kind:text" (links also "->url").
QStringList describe(const InlineRuns& runs)
{
    static const char* names[] = {"plain", "code", "bold", "italic", "link"};
    QStringList out;
    for (const InlineRun& run : runs) {
        QString line = QString::fromLatin1(names[int(run.kind)]) + u':' + run.text;
        if (run.kind == InlineRunKind::link)
            line += QStringLiteral("->") + run.url.toString();
        out.append(line);
    }
    return out;
}

// The character format at each run's first character.
QList<QTextCharFormat> formatsOf(const QTextDocument& document)
{
    QList<QTextCharFormat> formats;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it)
            formats.append(it.fragment().charFormat());
    }
    return formats;
}

} // namespace

class TestInlineFormatter : public QObject {
    Q_OBJECT
private slots:
    void scansLeftToRight_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("runs");

        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("plain") << "plain" << QStringList{"plain:plain"};
        QTest::newRow("code span in a sentence") << "run `ls -la` now"
                                                 << QStringList{"plain:run ", "code:ls -la", "plain: now"};
        QTest::newRow("both bolds") << "**bold** and __also__"
                                    << QStringList{"bold:bold", "plain: and ", "bold:also"};
        QTest::newRow("both italics") << "*it* and _it_" << QStringList{"italic:it", "plain: and ", "italic:it"};
        QTest::newRow("relative link") << "[docs](docs/readme.md)" << QStringList{"link:docs->docs/readme.md"};
        QTest::newRow("web link in text") << "see [site](https://example.org/a) here"
                                          << QStringList{"plain:see ", "link:site->https://example.org/a", "plain: here"};
        QTest::newRow("empty code span") << "a `` b" << QStringList{"plain:a `` b"};
        QTest::newRow("lone double star") << "**" << QStringList{"plain:**"};
        QTest::newRow("lone backtick") << "a ` b" << QStringList{"plain:a ` b"};
        QTest::newRow("stars as multiplication") << "2 * 3 * 4" << QStringList{"plain:2 ", "italic: 3 ", "plain: 4"};
        QTest::newRow("failed bold retries one later") << "**a*" << QStringList{"plain:*", "italic:a"};
        QTest::newRow("markers inside stay literal") << "**a _b_**" << QStringList{"bold:a _b_"};
        QTest::newRow("bold spans a line break") << "**a\nb**" << QStringList{"bold:a\nb"};
        QTest::newRow("code wins over bold") << "`**x**`" << QStringList{"code:**x**"};
        QTest::newRow("link needs its parenthesis") << "[a] (b)" << QStringList{"plain:[a] (b)"};
        QTest::newRow("unclosed link text") << "[[[ x" << QStringList{"plain:[[[ x"};
        QTest::newRow("many unmatched markers") << "* * *" << QStringList{"italic: ", "plain: *"};
    }

    void scansLeftToRight()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, runs);
        QCOMPARE(describe(formatInlineMarkdown(text)), runs);
    }

    // An underscore opens emphasis only at a word's start and closes only at a
    // word's end; stars keep their plain scan.
    void underscoresFollowWordEdges_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("runs");

        QTest::newRow("snake case") << "snake_case_name" << QStringList{"plain:snake_case_name"};
        QTest::newRow("tool name in a sentence") << "call calendar_list_events now"
                                                 << QStringList{"plain:call calendar_list_events now"};
        QTest::newRow("two identifiers") << "x_1 and y_2" << QStringList{"plain:x_1 and y_2"};
        QTest::newRow("double underscores in a word") << "a__b__c" << QStringList{"plain:a__b__c"};
        QTest::newRow("italic words") << "an _italic_ word" << QStringList{"plain:an ", "italic:italic", "plain: word"};
        QTest::newRow("bold words") << "__bold__ text" << QStringList{"bold:bold", "plain: text"};
        QTest::newRow("identifier inside italics") << "_uses snake_case_" << QStringList{"italic:uses snake_case"};
        QTest::newRow("italic before a full stop") << "see _this_." << QStringList{"plain:see ", "italic:this", "plain:."};
        QTest::newRow("opening after a space only") << "a _b" << QStringList{"plain:a _b"};
        QTest::newRow("path with underscores") << "/tmp/my_dir/_cache_file"
                                               << QStringList{"plain:/tmp/my_dir/_cache_file"};
        QTest::newRow("stars inside a word") << "a*b*c" << QStringList{"plain:a", "italic:b", "plain:c"};
    }

    void underscoresFollowWordEdges()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, runs);
        QCOMPARE(describe(formatInlineMarkdown(text)), runs);
    }

    void linkWithoutAUrlKeepsItsLook()
    {
        const InlineRuns runs = formatInlineMarkdown(QStringLiteral("[x](a b%zz)"));
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs[0].kind, InlineRunKind::link);
        QVERIFY(runs[0].url.isEmpty());
        const QTextCharFormat format = formatOf(runs[0]);
        QVERIFY(format.fontUnderline());
        QVERIFY(!format.isAnchor());
        QCOMPARE(format.foreground().color(), tokens::accent());
    }

    void cacheHitReturnsTheSameRuns()
    {
        const QString text = QStringLiteral("cached **runs** `here`");
        QVERIFY(!hasCachedFormattedText(text));
        const InlineRuns first = cachedFormattedText(text);
        QVERIFY(hasCachedFormattedText(text));
        QCOMPARE(cachedFormattedText(text), first);
        QCOMPARE(describe(cachedFormattedText(QStringLiteral("other"))), QStringList{"plain:other"});
    }

    void writesRunsAsCharacterFormats()
    {
        QTextDocument document;
        QFont heading;
        heading.setPixelSize(22);
        document.setDefaultFont(heading);
        writeRuns(&document, formatInlineMarkdown(QStringLiteral("a `c` **b** *i* [l](https://x.org)")));
        QCOMPARE(document.toPlainText(), QStringLiteral("a c b i l"));
        const QList<QTextCharFormat> formats = formatsOf(document);
        QCOMPARE(formats.size(), 8);
        // Every run carries its own colour.
        for (const QTextCharFormat& format : formats)
            QVERIFY(format.hasProperty(QTextFormat::ForegroundBrush));
        // Plain runs take the document's font; code, bold and italic keep the body size.
        QVERIFY(!formats[0].hasProperty(QTextFormat::FontPixelSize));
        QVERIFY(formats[1].fontFixedPitch());
        QCOMPARE(formats[1].intProperty(QTextFormat::FontPixelSize), 13);
        QCOMPARE(formats[1].background().color(), tokens::white(0.1));
        QCOMPARE(formats[3].fontWeight(), int(QFont::Bold));
        QCOMPARE(formats[3].intProperty(QTextFormat::FontPixelSize), 13);
        QVERIFY(formats[5].fontItalic());
        QVERIFY(formats[7].isAnchor());
        QCOMPARE(formats[7].anchorHref(), QStringLiteral("https://x.org"));
        QCOMPARE(formats[7].foreground().color(), tokens::accent());
        QCOMPARE(formats[0].foreground().color(), tokens::textPrimary());
    }

    void runTextIsNeverMarkup()
    {
        QTextDocument document;
        writeRuns(&document, formatInlineMarkdown(QStringLiteral("<b>x</b> <img src=http://a/b.png>")));
        QCOMPARE(document.toPlainText(), QStringLiteral("<b>x</b> <img src=http://a/b.png>"));
        QCOMPARE(formatsOf(document).size(), 1);
    }

    void opensOnlyWebAndMailLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("openable");
        QTest::newRow("https") << "https://example.org" << true;
        QTest::newRow("http") << "http://example.org" << true;
        QTest::newRow("mailto") << "mailto:a@example.org" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("relative") << "docs/readme.md" << false;
    }

    void opensOnlyWebAndMailLinks()
    {
        QFETCH(QString, link);
        QFETCH(bool, openable);
        QCOMPARE(MarkdownLinks::isOpenable(QUrl(link)), openable);
    }

    void tableColumnsFitTheirWidestCell()
    {
        MarkdownTableLayout layout;
        QVariantMap table{{"headers", QStringList{"a", "b"}},
                          {"rows", QVariantList{QStringList{"a much longer cell", "x"}}},
                          {"alignments", QVariantList{2}}};
        layout.setTable(table);
        QCOMPARE(layout.columnWidths().size(), 2);
        QVERIFY(layout.columnWidths()[0].toDouble() > layout.columnWidths()[1].toDouble());
        QVERIFY(layout.columnWidths()[1].toDouble() >= 2 * MarkdownTableLayout::kCellHorizontalPadding);
        QCOMPARE(layout.alignment(0), int(Qt::AlignRight));
        QCOMPARE(layout.alignment(1), int(Qt::AlignLeft));
        const double spare = 100;
        QCOMPARE(layout.columnWidth(1, layout.totalWidth() + spare), layout.columnWidths()[1].toDouble() + spare / 2);
        QVERIFY(!MarkdownTableLayout::isTinted(0));
        QVERIFY(MarkdownTableLayout::isTinted(1));
    }
};

QTEST_MAIN(TestInlineFormatter)
#include "tst_inline_formatter.moc"
