#pragma once
// The text of a tool answer's content blocks, read the same for both tools:
// an MCP tool answers a list of blocks, which `claude` and `codex` both pass on.
#include <QJsonArray>
#include <QString>

namespace velmo {

// Each text block's text and each block of another kind as its kind in
// brackets ("[image]"), one a line, so an answer never reads as empty when it
// was not; a block without a kind is skipped.
QString toolResultBlocksText(const QJsonArray& blocks);

} // namespace velmo
