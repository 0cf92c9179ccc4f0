#pragma once
// The flat blocks a chat answer splits into: headings, fenced code, one-line
// list items and quotes, tables, rules and paragraphs. Nothing nests.
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace velmo {

enum class MarkdownBlockKind {
    heading,
    codeBlock,
    listItem,
    table,
    paragraph,
    codeInline,
    blockquote,
    horizontalRule,
    bold,
    italic,
};

enum class MarkdownTableAlignment { leading, center, trailing };

struct MarkdownTable {
    QStringList headers;
    QList<QStringList> rows; // each as many cells as `headers`
    QList<MarkdownTableAlignment> alignments; // as many as `headers`

    bool operator==(const MarkdownTable&) const = default;
};

struct MarkdownBlock {
    // Position and content hash: stable while a streaming text grows, so views keep their identity.
    QString id;
    MarkdownBlockKind kind = MarkdownBlockKind::paragraph;
    QString content;
    int level = 0; // heading 1..4
    std::optional<QString> language; // code block
    bool ordered = false; // list item
    int index = 0; // running number of an ordered item, 0 for unordered
    MarkdownTable table;

    bool operator==(const MarkdownBlock&) const = default;
};

} // namespace velmo
