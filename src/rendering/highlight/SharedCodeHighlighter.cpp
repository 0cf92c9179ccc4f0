#include "rendering/highlight/SharedCodeHighlighter.h"

namespace velmo {

namespace {
CodeHighlighter* g_highlighter = nullptr;
} // namespace

CodeHighlighter* sharedCodeHighlighter()
{
    return g_highlighter;
}

void setSharedCodeHighlighter(CodeHighlighter* highlighter)
{
    g_highlighter = highlighter;
}

} // namespace velmo
