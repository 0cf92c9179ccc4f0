#pragma once
// A single left-to-right scan for code spans, bold, italic and links. At each
// position the patterns are tried in a fixed order as prefix matches; nothing
// nests and there is no escaping. Underscores inside a word are plain
// characters, so identifiers like `snake_case_name` show as written.
#include "rendering/InlineRun.h"

namespace velmo {

InlineRuns formatInlineMarkdown(const QString& text);

} // namespace velmo
