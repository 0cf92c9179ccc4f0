#pragma once
// Which workspace a thread record, and an agent's tool-session record,
// belongs to. One rule answers every store write, list, restore, /resume,
// Archived Chats, un-archive and tool-session lookup: a record belongs to the
// one workspace whose path it is filed under, the workspace's organization
// folder, else its project folder, else "" (no folder). A workspace restores
// live and saves only the records it owns. Records an older store filed under
// another path of the same folder are moved to its path once, when the
// workspace opens; they are never read under several paths. Records filed
// under "" cannot be tied to one folder (an older store filed a folder's
// default conversations there too): a folder workspace never restores them
// live, it offers them among its archived chats, and one it restores moves to it.
#include "persistence/Predicate.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace velmo {

struct ThreadPaths {
    // The path the workspace files its records under: the only one it owns.
    QString filed;
    // The other paths of the same folder an older store filed its records
    // under (the folder's own path, its organization folders), moved to
    // `filed` when the workspace opens.
    QStringList older;
    bool hasFolder = false;

    // The workspace restores the record live and writes it: it filed it.
    bool owns(const QString& projectPath) const { return projectPath == filed; }
    // Archived Chats and /resume offer the workspace's own archived records
    // and, in a folder, every record filed under "".
    bool offers(const QString& projectPath, bool isArchived) const;
    // The records `offers` accepts, as a store query.
    Predicate offered() const;
    // Where the conversations the workspace holds are filed when it moves on
    // to `next`: those held with no folder go with it to the first folder
    // chosen, a folder's stay its own.
    QString keptOnMoveTo(const ThreadPaths& next) const { return hasFolder ? filed : next.filed; }

    // The paths of a workspace with that project folder, running that
    // organization folder (none for the default organization).
    static ThreadPaths of(const std::optional<QString>& projectFolder, const std::optional<QString>& organizationFolder);

    friend bool operator==(const ThreadPaths&, const ThreadPaths&) = default;
};

} // namespace velmo
