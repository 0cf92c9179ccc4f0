#pragma once
// The chat's own line-based Markdown splitter. Tolerant of text that is still
// streaming: an open fence yields the code so far, an unclosed paragraph is kept.
#include "rendering/MarkdownBlock.h"

namespace velmo {

QList<MarkdownBlock> parseMarkdownBlocks(const QString& text);

// Steps of the parser, open for tests.
namespace markdown {
bool isTableSeparator(QStringView line);
QStringList splitTableCells(QStringView line);
QList<MarkdownTableAlignment> parseTableAlignments(QStringView separator, int columnCount);
} // namespace markdown

} // namespace velmo
