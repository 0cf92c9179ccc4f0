#pragma once
// A single left-to-right scan for code spans, bold, italic and links. At each
// position the patterns are tried in a fixed order as prefix matches; nothing
// nests and there is no escaping.
#include "rendering/InlineRun.h"

namespace velmo {

InlineRuns formatInlineMarkdown(const QString& text);

} // namespace velmo
