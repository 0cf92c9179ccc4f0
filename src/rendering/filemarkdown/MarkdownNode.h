#pragma once
// A Markdown document as the file viewer draws it: the block tree of a
// GitHub-flavoured parse, with each block's inline text as styled runs.
#include <QMetaType>
#include <QString>
#include <QVector>
#include <optional>

namespace velmo {

struct MarkdownRun {
    enum class Kind { Text, Code, Link, Image, LineBreak };
    Kind kind = Kind::Text;
    QString text;  // for an image: its alt text
    QString url;   // links only; empty when the link was not allowed
    bool emphasis = false;
    bool strong = false;
    bool strikethrough = false;

    bool operator==(const MarkdownRun&) const = default;
};
using MarkdownRuns = QVector<MarkdownRun>;

enum class MarkdownAlignment { None, Left, Center, Right };

struct MarkdownNode {
    enum class Kind { Document, Paragraph, Heading, BlockQuote, List, Item, CodeBlock, ThematicBreak, Table, TableHeader, TableRow, TableCell };
    Kind kind = Kind::Document;
    int headingLevel = 0;
    bool ordered = false;
    int listStart = 1;
    bool tight = false;
    std::optional<bool> taskChecked; // items of a task list
    QString info;                     // code blocks: the fence's info string
    QString literal;                  // code blocks: the code
    MarkdownAlignment alignment = MarkdownAlignment::None; // table cells
    MarkdownRuns runs;                // paragraphs, headings, table cells
    QVector<MarkdownNode> children;
};

// Parses with cmark-gfm (table, strikethrough, autolink, tasklist, tagfilter),
// without unsafe output: raw HTML blocks and inlines are dropped, and a link
// whose scheme is not http, https or mailto (or a relative path) stays text.
MarkdownNode parseMarkdownDocument(const QString& text);

// Whether a link destination may become a link at all.
bool isAllowedMarkdownLink(const QString& url);

} // namespace velmo

Q_DECLARE_METATYPE(velmo::MarkdownRuns)
