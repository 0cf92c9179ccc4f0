// The file viewer's Markdown: cmark-gfm's tree as our blocks (checked against
// the cmark-gfm command line), what is dropped, the rows the view draws, the
// theme and where links lead.
#include "rendering/filemarkdown/FileMarkdownModel.h"
#include "rendering/filemarkdown/FileMarkdownTheme.h"
#include "rendering/filemarkdown/MarkdownNode.h"
#include "rendering/filemarkdown/MarkdownTextWriter.h"
#include "support/OverlongLink.h"

#include <QAbstractItemModelTester>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QXmlStreamReader>

using namespace velmo;

Q_DECLARE_METATYPE(velmo::MarkdownLinkTarget)

namespace {

const char* const kCorpus[] = {
    "# Title\n\nSome *em* and **strong** ~~del~~ `code` [link](https://x.org) www.example.com\n",
    "> quote\n> more\n>\n> > nested\n\n- [x] done\n- [ ] todo\n\n1. one\n2. two\n",
    "| a | b | c | d |\n|:--|:-:|--:|---|\n| 1 | 2 | 3 | 4 |\n| x \\| y | | z | |\n",
    "```Mermaid\ngraph TD\n```\n\n```mermaid-js\nx\n```\n\n~~~\nplain\n~~~\n\n    indented\n\n---\n",
    "3. three\n4. four\n\n   continued\n\n* loose\n\n* list\n\n## Setext\nText\n===\n\n#### four\n",
    "<div>html</div>\n\nText <b>inline</b> and <script>x</script>.\n\n![img](https://x.org/a.png)\n",
    "- a\n  - b\n    1. c\n       > d\n",
};

const QStringList kBlockElements{
    "paragraph", "heading", "block_quote", "list", "item", "tasklist", "code_block", "thematic_break",
    "table", "table_header", "table_row", "table_cell",
};

// cmark-gfm's own block tree, one line per block in document order.
QStringList cliBlocks(const QString& markdown)
{
    const QString cli = QStandardPaths::findExecutable(QStringLiteral("cmark-gfm"));
    if (cli.isEmpty())
        return {QStringLiteral("cmark-gfm is not installed (scripts/setup installs it)")};
    QProcess process;
    process.start(cli, {"-e", "table", "-e", "strikethrough", "-e", "autolink", "-e", "tasklist", "-e", "tagfilter", "--to", "xml"});
    process.write(markdown.toUtf8());
    process.closeWriteChannel();
    process.waitForFinished(10000);
    QXmlStreamReader xml(process.readAllStandardOutput());
    QStringList blocks;
    bool inHeader = false;
    while (!xml.atEnd()) {
        xml.readNext();
        const QString name = xml.name().toString();
        if (xml.isEndElement() && name == QLatin1String("table_header"))
            inHeader = false;
        if (!xml.isStartElement() || !kBlockElements.contains(name))
            continue;
        const auto attrs = xml.attributes();
        QString line = name;
        if (name == QLatin1String("table_header"))
            inHeader = true;
        if (name == QLatin1String("heading"))
            line += " level=" + attrs.value("level").toString();
        if (name == QLatin1String("list")) {
            line += " type=" + attrs.value("type").toString() + " tight=" + attrs.value("tight").toString();
            if (attrs.hasAttribute("start"))
                line += " start=" + attrs.value("start").toString();
        }
        if (name == QLatin1String("tasklist"))
            line += " completed=" + attrs.value("completed").toString();
        if (name == QLatin1String("code_block"))
            line += " info=" + attrs.value("info").toString();
        if (name == QLatin1String("table_cell") && inHeader)
            line += " align=" + attrs.value("align").toString();
        blocks << line;
    }
    return blocks;
}

QString alignName(MarkdownAlignment a)
{
    switch (a) {
    case MarkdownAlignment::Left: return "left";
    case MarkdownAlignment::Center: return "center";
    case MarkdownAlignment::Right: return "right";
    case MarkdownAlignment::None: return "";
    }
    return {};
}

void ourBlocks(const MarkdownNode& node, QStringList& out, bool inHeader = false)
{
    QString line;
    using K = MarkdownNode::Kind;
    switch (node.kind) {
    case K::Document: break;
    case K::Paragraph: line = "paragraph"; break;
    case K::Heading: line = "heading level=" + QString::number(node.headingLevel); break;
    case K::BlockQuote: line = "block_quote"; break;
    case K::List:
        line = QString("list type=%1 tight=%2").arg(node.ordered ? "ordered" : "bullet", node.tight ? "true" : "false");
        if (node.ordered)
            line += " start=" + QString::number(node.listStart);
        break;
    case K::Item:
        line = node.taskChecked ? QString("tasklist completed=%1").arg(*node.taskChecked ? "true" : "false") : QString("item");
        break;
    case K::CodeBlock: line = "code_block info=" + node.info; break;
    case K::ThematicBreak: line = "thematic_break"; break;
    case K::Table: line = "table"; break;
    case K::TableHeader: line = "table_header"; inHeader = true; break;
    case K::TableRow: line = "table_row"; break;
    case K::TableCell: line = inHeader ? "table_cell align=" + alignName(node.alignment) : QString("table_cell"); break;
    }
    if (!line.isEmpty())
        out << line;
    for (const MarkdownNode& child : node.children)
        ourBlocks(child, out, inHeader);
}

QString plain(const MarkdownRuns& runs)
{
    QString text;
    for (const auto& r : runs)
        text += r.text;
    return text;
}

// What a reader sees of a document: heading texts, list items, table cell
// texts and link destinations, one line each, in document order.
struct Visible {
    QStringList headings;
    int items = 0;
    QStringList cells;
    QStringList links;
};

const char kVisibleFixture[] =
    "# Project *notes*\n\n"
    "## Links and `code`\n\n"
    "- see [the guide](docs/guide.md) and <https://example.org/a?b=c>\n"
    "- [mail](mailto:team@example.org)\n"
    "- [x] a [script](javascript:alert(1)) and [data](data:text/html,x)\n\n"
    "| Name | Size |\n|---|--:|\n| **a.txt** | 3 kB |\n| [b](https://b.example) | ~~0~~ |\n\n"
    "<p onclick=\"x()\">raw html</p>\n";

Visible cliVisible(const QString& markdown)
{
    Visible out;
    QProcess process;
    process.start(QStandardPaths::findExecutable(QStringLiteral("cmark-gfm")),
                  {"-e", "table", "-e", "strikethrough", "-e", "autolink", "-e", "tasklist", "-e", "tagfilter", "--to", "xml"});
    process.write(markdown.toUtf8());
    process.closeWriteChannel();
    process.waitForFinished(10000);
    QXmlStreamReader xml(process.readAllStandardOutput());
    QString* collecting = nullptr; // the heading or cell being read
    QString depthName;
    bool inText = false; // the indentation between elements is not text
    while (!xml.atEnd()) {
        xml.readNext();
        const QString name = xml.name().toString();
        if (name == QLatin1String("text") || name == QLatin1String("code"))
            inText = xml.isStartElement();
        if (xml.isStartElement()) {
            if (name == QLatin1String("heading") || name == QLatin1String("table_cell")) {
                QStringList& list = name == QLatin1String("heading") ? out.headings : out.cells;
                list.append(QString());
                collecting = &list.last();
                depthName = name;
            } else if (name == QLatin1String("item") || name == QLatin1String("tasklist")) {
                ++out.items;
            } else if (name == QLatin1String("link")) {
                out.links << xml.attributes().value("destination").toString();
            }
        } else if (xml.isCharacters() && collecting && inText) {
            collecting->append(xml.text());
        } else if (xml.isEndElement() && name == depthName) {
            collecting = nullptr;
        }
    }
    return out;
}

void collectVisible(const MarkdownNode& node, Visible& out)
{
    using K = MarkdownNode::Kind;
    if (node.kind == K::Heading)
        out.headings << plain(node.runs);
    if (node.kind == K::TableCell)
        out.cells << plain(node.runs);
    if (node.kind == K::Item)
        ++out.items;
    for (const MarkdownRun& run : node.runs) {
        if (run.kind == MarkdownRun::Kind::Link && !run.url.isEmpty())
            out.links << run.url;
    }
    for (const MarkdownNode& child : node.children)
        collectVisible(child, out);
}

} // namespace

class TestFileMarkdown : public QObject {
    Q_OBJECT
private slots:
    void blocksMatchTheCommandLine_data()
    {
        QTest::addColumn<QString>("markdown");
        int i = 0;
        for (const char* text : kCorpus)
            QTest::addRow("corpus %d", i++) << QString::fromUtf8(text);
    }
    void blocksMatchTheCommandLine()
    {
        QFETCH(QString, markdown);
        QStringList ours;
        ourBlocks(parseMarkdownDocument(markdown), ours);
        QCOMPARE(ours, cliBlocks(markdown));
    }

    // One document read by us and by the command line: the same headings,
    // items, cells and links, less the links that may not be followed.
    void visibleTextMatchesTheCommandLine()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("cmark-gfm")).isEmpty())
            QSKIP("cmark-gfm is not installed");
        const QString markdown = QString::fromUtf8(kVisibleFixture);
        const Visible cli = cliVisible(markdown);
        Visible ours;
        collectVisible(parseMarkdownDocument(markdown), ours);
        QCOMPARE(ours.headings, cli.headings);
        QCOMPARE(ours.items, cli.items);
        QCOMPARE(ours.cells, cli.cells);
        QVERIFY(cli.links.contains("javascript:alert(1)"));
        QStringList followable;
        for (const QString& link : cli.links) {
            if (isAllowedMarkdownLink(link))
                followable << link;
        }
        QCOMPARE(ours.links, followable);
        QCOMPARE(ours.links, (QStringList{"docs/guide.md", "https://example.org/a?b=c", "mailto:team@example.org",
                                         "https://b.example"}));
        QCOMPARE(ours.headings, (QStringList{"Project notes", "Links and code"}));
    }

    void inlineRuns()
    {
        const MarkdownNode doc = parseMarkdownDocument(
            "Some *em* **bold *both*** ~~gone~~ `x<y` [site](https://x.org) <https://auto.org> ![pic](https://x.org/a.png)");
        const MarkdownRuns& runs = doc.children.at(0).runs;
        auto find = [&](const QString& text) {
            for (const MarkdownRun& r : runs)
                if (r.text == text)
                    return r;
            return MarkdownRun{MarkdownRun::Kind::Text, "<missing " + text + ">"};
        };
        QVERIFY(find("em").emphasis);
        QVERIFY(find("bold ").strong && !find("bold ").emphasis);
        QVERIFY(find("both").strong && find("both").emphasis);
        QVERIFY(find("gone").strikethrough);
        QCOMPARE(find("x<y").kind, MarkdownRun::Kind::Code);
        QCOMPARE(find("site").url, QStringLiteral("https://x.org"));
        QCOMPARE(find("https://auto.org").kind, MarkdownRun::Kind::Link);
        QCOMPARE(find("pic").kind, MarkdownRun::Kind::Image); // alt text only: nothing is fetched
        QVERIFY(find("pic").url.isEmpty());
    }

    void htmlAndUnsafeLinksAreDropped()
    {
        const MarkdownNode doc = parseMarkdownDocument(
            "<div onclick=\"x()\">block</div>\n\nA <b>bold</b> <script>alert(1)</script> "
            "[js](javascript:alert(1)) [data](data:text/html,x) [file](file:///etc/passwd) [mail](mailto:a@b.c) [rel](docs/a.md)\n");
        QCOMPARE(doc.children.size(), 1); // the HTML block is gone
        const MarkdownRuns& runs = doc.children.at(0).runs;
        const QString text = plain(runs);
        QVERIFY2(!text.contains('<') && !text.contains("alert(1)</"), qPrintable(text));
        QStringList links;
        for (const MarkdownRun& r : runs) {
            if (!r.url.isEmpty())
                links << r.url;
        }
        QCOMPARE(links, (QStringList{"mailto:a@b.c", "docs/a.md"}));
        QVERIFY(text.contains("js") && text.contains("data") && text.contains("file")); // link text stays as text
    }

    void rowsForTheView()
    {
        const QVector<FileMarkdownRow> rows = flattenMarkdown(parseMarkdownDocument(
            "# Head\n\n> quoted\n\n- a\n- [x] b\n\n3. c\n\n```Mermaid\ngraph TD\n```\n\n```MERMAID\ngraph LR\n```\n\n"
            "```mermaid-js\nx\n```\n\n```\nplain\n```\n\n---\n\n|h|\n|-|\n|v|\n"));
        using K = FileMarkdownRow::Kind;
        QVector<K> kinds;
        QStringList markers;
        for (const auto& r : rows) {
            kinds << r.kind;
            markers << r.marker;
        }
        QCOMPARE(kinds, (QVector<K>{K::Heading, K::Paragraph, K::Paragraph, K::Paragraph, K::Paragraph, K::Mermaid, K::Mermaid,
                                    K::Code, K::Code, K::Rule, K::Table}));
        QCOMPARE(markers, (QStringList{"", "", "•", "☑", "3.", "", "", "", "", "", ""}));
        QCOMPARE(rows.at(1).quoteDepth, 1);
        QCOMPARE(rows.at(2).listDepth, 1);
        QCOMPARE(rows.at(5).code, QStringLiteral("graph TD\n"));
        QCOMPARE(rows.at(7).language, QStringLiteral("mermaid-js"));
        QCOMPARE(rows.at(8).language, QString());
    }

    void modelRolesAndTheme()
    {
        FileMarkdownModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setMarkdown("# Big\n\n| h | i |\n|---|--:|\n| 1 | 2 |\n");
        model.setLayoutStyle(LayoutStyle::neutralGlass);
        QCOMPARE(model.rowCount(), 2);
        const QColor grey = QColor::fromRgbF(0.72f, 0.72f, 0.72f);
        QCOMPARE(model.accent(), grey);
        const QModelIndex heading = model.index(0);
        QCOMPARE(heading.data(FileMarkdownModel::FontSizeRole).toInt(), 28);
        QCOMPARE(heading.data(FileMarkdownModel::TextColorRole).value<QColor>(), grey);
        QCOMPARE(qRound(heading.data(FileMarkdownModel::RuleColorRole).value<QColor>().alphaF() * 100), 25);
        const QVariantList tableRows = model.index(1).data(FileMarkdownModel::TableRowsRole).toList();
        QCOMPARE(tableRows.size(), 2);
        const QVariantMap header = tableRows.at(0).toList().at(0).toMap();
        const QVariantMap cell = tableRows.at(1).toList().at(1).toMap();
        QCOMPARE(header.value("fontWeight").toInt(), 600);
        QCOMPARE(header.value("color").value<QColor>(), grey);
        QCOMPARE(cell.value("fontWeight").toInt(), 400);
        QCOMPARE(cell.value("fontSize").toInt(), 13);
        QCOMPARE(cell.value("alignment").toString(), QStringLiteral("right"));
        QCOMPARE(qRound(cell.value("color").value<QColor>().alphaF() * 100), 70);

        const FileMarkdownTheme ocean = FileMarkdownTheme::forStyle(LayoutStyle::deepOcean);
        QCOMPARE(qRound(ocean.heading(2).color.alphaF() * 100), 85);
        QCOMPARE(ocean.heading(3).weight, 600);
        QCOMPARE(ocean.headingSpacing(4).above, 12);
        QVERIFY(ocean.quote().italic);
    }

    void runsBecomeFormatsNotHtml()
    {
        QTextDocument document;
        MarkdownRuns runs{{MarkdownRun::Kind::Text, "<b>not bold</b> "},
                          {MarkdownRun::Kind::Link, "site", "https://x.org"},
                          {MarkdownRun::Kind::Code, " code"}};
        MarkdownTextWriter::write(&document, runs, Qt::white, Qt::red, Qt::transparent, 14, 400, false);
        QCOMPARE(document.toPlainText(), QStringLiteral("<b>not bold</b> site code"));
        const QTextBlock block = document.firstBlock();
        bool sawLink = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (it.fragment().text() == QLatin1String("site")) {
                sawLink = true;
                QCOMPARE(f.anchorHref(), QStringLiteral("https://x.org"));
                QCOMPARE(f.foreground().color(), QColor(Qt::red));
            }
            if (it.fragment().text().startsWith('<'))
                QCOMPARE(f.fontWeight(), 400);
        }
        QVERIFY(sawLink);
    }

    // Nesting far deeper than anyone writes (10 KB files) neither exhausts the
    // stack nor loses the words: below the cap they show as plain text.
    void deepNestingShowsItsTextFlat_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::newRow("quotes") << QString(10000, '>') + " deep words";
        QTest::newRow("list items") << QString("- ").repeated(5000) + "deep words";
        QTest::newRow("ordered items") << QString("1. ").repeated(3000) + "deep words";
        QTest::newRow("quoted items") << QString("> - ").repeated(2500) + "deep words";
        QTest::newRow("emphasis") << QString("*a ").repeated(5000) + "deep words" + QString(" a*").repeated(5000);
        QTest::newRow("links") << QString("[").repeated(5000) + "deep words" + QString("](https://x.org)").repeated(5000);
        QTest::newRow("images in images") << QString("![").repeated(5000) + "deep words" + QString("](a.png)").repeated(5000);
    }
    void deepNestingShowsItsTextFlat()
    {
        QFETCH(QString, markdown);
        FileMarkdownModel model;
        model.setMarkdown(markdown);
        QString shown;
        for (int row = 0; row < model.rowCount(); ++row)
            shown += model.index(row).data(FileMarkdownModel::PlainTextRole).toString();
        QVERIFY2(shown.contains("deep words"), qPrintable(shown.right(80)));
        int deepest = 0;
        for (const FileMarkdownRow& row : model.rows())
            deepest = std::max({deepest, row.quoteDepth, row.listDepth});
        QVERIFY(deepest <= 32);
    }

    void linkTargets_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<MarkdownLinkTarget>("expected");
        using K = MarkdownLinkTarget::Kind;
        QTest::newRow("https") << "https://x.org/a" << MarkdownLinkTarget{K::External, "https://x.org/a"};
        QTest::newRow("mailto") << "mailto:a@b.c" << MarkdownLinkTarget{K::External, "mailto:a@b.c"};
        QTest::newRow("javascript") << "javascript:alert(1)" << MarkdownLinkTarget{};
        QTest::newRow("file") << "file:///etc/passwd" << MarkdownLinkTarget{};
        QTest::newRow("ftp") << "ftp://x.org" << MarkdownLinkTarget{};
        QTest::newRow("relative inside") << "sub/b.md" << MarkdownLinkTarget{K::ProjectFile, "/ROOT/docs/sub/b.md"};
        QTest::newRow("parent inside") << "../README.md" << MarkdownLinkTarget{K::ProjectFile, "/ROOT/README.md"};
        QTest::newRow("escapes project") << "../../outside.md" << MarkdownLinkTarget{};
        QTest::newRow("absolute path outside") << "/etc/passwd" << MarkdownLinkTarget{};
        QTest::newRow("link out past the longest path") << "{overlong}/outside.md" << MarkdownLinkTarget{};
        QTest::newRow("empty") << "" << MarkdownLinkTarget{};
    }
    void linkTargets()
    {
        QFETCH(QString, url);
        QFETCH(MarkdownLinkTarget, expected);
        QTemporaryDir dir;
        const QString root = dir.path() + "/project";
        QDir().mkpath(root + "/docs/sub");
        QFile(dir.path() + "/outside.md").open(QIODevice::WriteOnly);
        const QString overlong = test::overlongLinkOut(root + "/docs", dir.path());
        QVERIFY(!overlong.isEmpty());
        url.replace("{overlong}", overlong);
        expected.target.replace("/ROOT", root);
        QCOMPARE(resolveMarkdownLink(url, root + "/docs", root), expected);
    }
};

QTEST_MAIN(TestFileMarkdown)
#include "tst_file_markdown.moc"
