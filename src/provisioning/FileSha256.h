#pragma once
// Streaming SHA-256 of a file in 1 MiB reads. Blocks for the whole file:
// worker threads only.
#include <QString>
#include <optional>

namespace velmo {

// 64 lower-case hexadecimal digits, or none when the file cannot be read.
std::optional<QString> fileSha256Hex(const QString& path);

} // namespace velmo
