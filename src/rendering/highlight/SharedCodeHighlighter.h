#pragma once
// The one highlighter the code views and the warmer use. The app sets the
// service at start-up; until then (and in tests that set none) code shows as
// plain monospaced text.
#include "rendering/highlight/CodeHighlighter.h"

namespace velmo {

CodeHighlighter* sharedCodeHighlighter();
void setSharedCodeHighlighter(CodeHighlighter* highlighter);

} // namespace velmo
