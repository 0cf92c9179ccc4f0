#pragma once
// Builds the project tree from the file system; meant for a worker thread (it
// touches nothing but the file system and its own values). Folders are listed
// down to depth 19; names that are always hidden are never descended into;
// symbolic links are leaves; a folder that cannot be listed is kept without
// contents and logged, so one unreadable folder never hides the whole tree.
#include "files/FileTreeNode.h"

#include <QCollator>
#include <functional>

namespace velmo {

struct ProjectTreeOptions {
    FileVisibility visibility = FileVisibility::standard;
    InternalSubfolderMap internalSubfolders;
};

struct DirectoryEntry {
    QString name;
    bool isDirectory = false;
    bool isSymlink = false;
};

class ProjectTreeBuilder {
public:
    static constexpr int maxListedDepth = 19;
    // Lists one folder without following links; nullopt when it cannot be read.
    using Lister = std::function<std::optional<QVector<DirectoryEntry>>(const QString& folder)>;

    static const QSet<QString>& alwaysHiddenNames();
    static std::optional<QVector<DirectoryEntry>> listDirectory(const QString& folder);
    // Why a folder cannot be listed ("Permission denied"), none when it can.
    static std::optional<QString> listingFailure(const QString& folder);
    // Whether an entry named `name` (a folder or not) in `parent` is shown.
    static bool passesChildFilter(const DirectoryEntry& entry, const QString& parent, const ProjectTreeOptions& options);
    // Folders first, then names by the locale's case-insensitive order; stable.
    static void sortEntries(QVector<DirectoryEntry>& entries, const QCollator& collator);

    // Absent when `root` does not exist.
    static std::optional<FileTreeNode> build(const QString& root, const ProjectTreeOptions& options,
                                             const Lister& lister = listDirectory, bool* rootUnlisted = nullptr);
};

} // namespace velmo
