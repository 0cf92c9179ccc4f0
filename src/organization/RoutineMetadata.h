#pragma once
// The in-place rewrite of a routine file's "- **Key:** value" metadata lines,
// shared by every editor of routine files.
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace velmo {

enum class MetadataWriteError { lineBreakInValue, unreadable, unwritable };

// Rewrites every line that begins with "- **<key>:**" (case-sensitive, at the very
// start of the line) to "- **<key>:** <value>"; the key and value are taken as
// literal text. Every other byte of the file stays as it was, and a line's
// carriage return survives. The file is replaced atomically, also when nothing
// matched. A value with a line break is refused, since it would add lines of its own.
// Returns none on success.
std::optional<MetadataWriteError> rewriteRoutineMetadata(const QString& filePath, const QString& key,
                                                         const QString& value);
// Several keys in one read and one atomic write.
std::optional<MetadataWriteError> rewriteRoutineMetadata(const QString& filePath,
                                                         const QList<std::pair<QString, QString>>& values);

} // namespace velmo
