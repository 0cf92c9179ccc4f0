#pragma once
// The derived texts of one detailed tool-call row: icon, file link and the
// one-line input summary.
#include "model/MessageContent.h"

#include <QString>
#include <QVariantMap>
#include <optional>

namespace velmo {

// The symbol of a tool by its whole name in lower case; "gear" for any other.
QString toolIcon(const QString& toolName);
// The input when it is an absolute path on one line.
std::optional<QString> toolFilePath(const std::optional<QString>& toolInput);
// Read, Write or Edit (exact case) on an absolute path: the row opens the file.
bool canOpenFile(const ToolCallContent& call);
// The input as shown: the last three pieces of a path, else the input cut to
// 60 characters and "..."; none for a missing, empty or "Executing..." input.
std::optional<QString> displayInput(const ToolCallContent& call);
// The first `count` lines of a text.
QString firstLines(const QString& text, int count);

// The row as the view lays it out.
QVariantMap toolRowForView(const ToolCallContent& call, const std::optional<ToolResultContent>& result);

} // namespace velmo
