#pragma once
// One entry of the project tree, identified by its path. A folder's children
// are absent when it was not listed (depth limit, unreadable) or when none of
// its entries was kept; never an empty list. Symbolic links are leaves.
#include <QHash>
#include <QSet>
#include <QString>
#include <QVector>
#include <memory>
#include <optional>

namespace velmo {

struct FileTreeNode {
    QString id;   // the path
    QString name; // its last component
    bool isDirectory = false;
    bool isSymlink = false;
    std::shared_ptr<const QVector<FileTreeNode>> children; // null when absent

    bool hasChildren() const { return children && !children->isEmpty(); }
    bool operator==(const FileTreeNode& other) const { return id == other.id; }

    // Symbol and colour name by kind and lower-cased extension.
    QString iconName() const;
    QString iconColorName() const;
};

enum class FileVisibility { standard, admin, developer };

// Folder path → names of the organization's internal subfolders in it.
using InternalSubfolderMap = QHash<QString, QSet<QString>>;

} // namespace velmo
