#pragma once
// A project folder's one spelling, computed here for every path that opens,
// restores, moves to or compares a folder: its absolute path with every link
// resolved, so a folder chosen through a symbolic link is the folder it points
// to, and one folder is open in at most one workspace. A folder that is not
// there keeps its absolute clean path. The identity is a path: a folder
// renamed or moved on disk between runs is not followed to its new place.
#include <QString>

namespace velmo {

QString folderIdentity(const QString& folder);

} // namespace velmo
