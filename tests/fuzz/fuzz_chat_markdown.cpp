// A chat answer's Markdown, as agents stream it: split into flat blocks, each
// block's text formatted into runs.
#include "FuzzTarget.h"
#include "rendering/InlineFormatter.h"
#include "rendering/MarkdownBlockParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace velmo;
    const QString text = QString::fromUtf8(fuzz::bytesOf(data, size));
    for (const MarkdownBlock& block : parseMarkdownBlocks(text)) {
        if (block.kind == MarkdownBlockKind::heading)
            fuzz::require(block.level >= 1 && block.level <= 4, "a heading's level is 1 to 4");
        if (block.kind == MarkdownBlockKind::table) {
            const MarkdownTable& table = block.table;
            fuzz::require(table.alignments.size() == table.headers.size(), "a table aligns each column");
            for (const QStringList& row : table.rows)
                fuzz::require(row.size() == table.headers.size(), "each table row has a cell per column");
        }
        for (const InlineRun& run : formatInlineMarkdown(block.content))
            fuzz::require(run.kind == InlineRunKind::link || run.url.isEmpty(), "only links carry an address");
    }
    return 0;
}
