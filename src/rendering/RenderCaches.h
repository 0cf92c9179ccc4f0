#pragma once
// The process-wide caches of parsed blocks and formatted runs. They are keyed
// by the text itself, so a hit is always the text's own result (a key of a
// hash alone would let two texts with one hash show each other's content).
// Both are read and written on the GUI thread only.
#include "rendering/InlineRun.h"
#include "rendering/MarkdownBlock.h"

namespace velmo {

inline constexpr int kBlockCacheLimit = 256;
inline constexpr int kFormattedTextCacheLimit = 512;

// The blocks of `text`, parsed and stored on a miss.
QList<MarkdownBlock> cachedMarkdownBlocks(const QString& text);
// The runs of `text`, formatted and stored on a miss.
InlineRuns cachedFormattedText(const QString& text);

// Whether a text's result is in its cache (for the warmer and tests).
bool hasCachedMarkdownBlocks(const QString& text);
bool hasCachedFormattedText(const QString& text);

} // namespace velmo
