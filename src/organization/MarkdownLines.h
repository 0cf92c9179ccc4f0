#pragma once
// How the organization's Markdown files are read: lines split at line feeds
// only, each trimmed of blanks and tabs but never of a carriage return.
#include <QString>
#include <QStringList>
#include <optional>

namespace velmo {

QStringList splitLines(const QString& text);
// Trims tabs and Unicode space separators at both ends.
QString trimBlanks(const QString& text);
// The whole file as UTF-8; none when it is missing, a folder, unreadable or not UTF-8.
std::optional<QString> readUtf8File(const QString& path);

} // namespace velmo
