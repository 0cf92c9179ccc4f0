// Markdown files in the file viewer: parsed with cmark-gfm into our block
// tree, then flattened into the rows the view draws.
#include "FuzzTarget.h"
#include "rendering/filemarkdown/FileMarkdownModel.h"

namespace {

// The deepest the tree may nest, walked with an explicit stack.
int depthOf(const velmo::MarkdownNode& root)
{
    int deepest = 0;
    std::vector<std::pair<const velmo::MarkdownNode*, int>> stack{{&root, 0}};
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        deepest = std::max(deepest, depth);
        for (const velmo::MarkdownNode& child : node->children)
            stack.emplace_back(&child, depth + 1);
    }
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace velmo;
    const MarkdownNode document = parseMarkdownDocument(QString::fromUtf8(fuzz::bytesOf(data, size)));
    fuzz::require(depthOf(document) <= 40, "the block tree stays shallow however deep the text nests");
    for (const FileMarkdownRow& row : flattenMarkdown(document)) {
        // Text, code and images inside a link carry its address: only an allowed one.
        for (const MarkdownRun& run : row.runs)
            fuzz::require(run.url.isEmpty() || isAllowedMarkdownLink(run.url), "a run carries only an allowed address",
                          run.url.toUtf8());
        if (row.kind == FileMarkdownRow::Kind::Heading)
            fuzz::require(row.headingLevel >= 1 && row.headingLevel <= 6, "a heading's level is 1 to 6");
    }
    return 0;
}
