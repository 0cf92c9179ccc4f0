#pragma once
// Words and symbol names for what an agent's tool is doing, keyed by the
// tool name in any capitalisation.
#include <QString>

namespace velmo {

// "Reading file" for Read...; "Using <name>" for a tool not in the table.
QString toolActivityText(const QString& toolName);
// "doc.text" for Read...; "gear" for a tool not in the table.
QString toolActivityIcon(const QString& toolName);

} // namespace velmo
