#pragma once
// Turns highlight.js HTML (escaped text inside nested <span class="...">)
// into coloured stretches of the original code.
#include "rendering/highlight/CodeHighlighter.h"

#include <optional>

namespace velmo {

// The spans of `html` coloured with the atom-one-dark theme, covering the
// whole of `code` (text outside every span gets the theme's base colour);
// adjacent stretches of one style are merged. Nothing when the HTML is not
// of that form or its text is not exactly `code`.
std::optional<HighlightedCode> highlightedFromHtml(const QString& code, const QString& html);

} // namespace velmo
