#pragma once
// What the app keeps is its user's alone: folders 0700 and files 0600,
// whatever the umask, and those an older build left wider are tightened.
// Tightening only takes permissions away: a file the user made read-only
// stays read-only.
#include <QString>

namespace velmo::PrivatePath {

// Creates `folder` with every missing folder above it, each 0700, and makes
// `folder` itself no wider than 0700 when it existed already. False when it is not a folder
// afterwards or its mode cannot be set.
bool makeFolder(const QString& folder);

// Creates `file` empty with mode 0600 when it is missing, and makes an
// existing one no wider than 0600. Its folder must exist. False when that fails.
bool makeFile(const QString& file);

// Makes `file` no wider than 0600 when it exists; true when it is missing or was set.
bool tightenFile(const QString& file);

} // namespace velmo::PrivatePath
