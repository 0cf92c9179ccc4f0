#include "files/ProjectTreeBuilder.h"

#include <cerrno>
#include <cstring>

#include "core/Log.h"

#include <QCollator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace velmo {

namespace {

QString joinPath(const QString& folder, const QString& name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

void buildChildren(FileTreeNode& node, int depth, const ProjectTreeOptions& options,
                   const ProjectTreeBuilder::Lister& lister, const QCollator& collator);

FileTreeNode makeNode(const QString& path, const DirectoryEntry& entry)
{
    FileTreeNode node;
    node.id = path;
    node.name = entry.name;
    node.isDirectory = entry.isDirectory && !entry.isSymlink;
    node.isSymlink = entry.isSymlink;
    return node;
}

void buildChildren(FileTreeNode& node, int depth, const ProjectTreeOptions& options,
                   const ProjectTreeBuilder::Lister& lister, const QCollator& collator)
{
    if (!node.isDirectory || depth > ProjectTreeBuilder::maxListedDepth)
        return;
    auto listed = lister(node.id);
    if (!listed) {
        logWarning(project) << "Skipped unreadable folder: " << node.id;
        return;
    }
    QVector<DirectoryEntry> entries;
    entries.reserve(listed->size());
    for (const DirectoryEntry& entry : *listed)
        if (ProjectTreeBuilder::passesChildFilter(entry, node.id, options))
            entries.push_back(entry);
    ProjectTreeBuilder::sortEntries(entries, collator);
    if (entries.isEmpty())
        return;
    auto children = std::make_shared<QVector<FileTreeNode>>();
    children->reserve(entries.size());
    for (const DirectoryEntry& entry : entries) {
        FileTreeNode child = makeNode(joinPath(node.id, entry.name), entry);
        buildChildren(child, depth + 1, options, lister, collator);
        children->push_back(std::move(child));
    }
    node.children = std::move(children);
}

} // namespace

const QSet<QString>& ProjectTreeBuilder::alwaysHiddenNames()
{
    static const QSet<QString> names{".git", ".DS_Store", ".gitignore"};
    return names;
}

std::optional<QString> ProjectTreeBuilder::listingFailure(const QString& folder)
{
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return QString::fromLocal8Bit(std::strerror(errno));
    ::closedir(dir);
    return std::nullopt;
}

std::optional<QVector<DirectoryEntry>> ProjectTreeBuilder::listDirectory(const QString& folder)
{
    const QByteArray native = QFile::encodeName(folder);
    DIR* dir = ::opendir(native.constData());
    if (!dir)
        return std::nullopt;
    QVector<DirectoryEntry> entries;
    while (dirent* item = ::readdir(dir)) {
        const char* raw = item->d_name;
        if ((raw[0] == '.' && raw[1] == 0) || (raw[0] == '.' && raw[1] == '.' && raw[2] == 0))
            continue;
        DirectoryEntry entry;
        entry.name = QFile::decodeName(raw);
        unsigned char type = item->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st {};
            if (::fstatat(dirfd(dir), raw, &st, AT_SYMLINK_NOFOLLOW) == 0)
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
        }
        entry.isDirectory = type == DT_DIR;
        entry.isSymlink = type == DT_LNK;
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    return entries;
}

bool ProjectTreeBuilder::passesChildFilter(const DirectoryEntry& entry, const QString& parent,
                                           const ProjectTreeOptions& options)
{
    const QString& name = entry.name;
    if (alwaysHiddenNames().contains(name))
        return false;
    if (options.visibility != FileVisibility::standard)
        return true;
    if (name == u".velmo" || name == u".velmo-project.json")
        return false;
    if (name.startsWith(u'_') && (name.endsWith(u".md") || name.endsWith(u".json")))
        return false;
    if (entry.isDirectory && !entry.isSymlink) {
        const auto it = options.internalSubfolders.constFind(parent);
        if (it != options.internalSubfolders.cend() && it->contains(name))
            return false;
    }
    return true;
}

void ProjectTreeBuilder::sortEntries(QVector<DirectoryEntry>& entries, const QCollator& collator)
{
    std::stable_sort(entries.begin(), entries.end(), [&collator](const DirectoryEntry& a, const DirectoryEntry& b) {
        const bool aFolder = a.isDirectory && !a.isSymlink;
        const bool bFolder = b.isDirectory && !b.isSymlink;
        if (aFolder != bFolder)
            return aFolder;
        return collator.compare(a.name, b.name) < 0;
    });
}

std::optional<FileTreeNode> ProjectTreeBuilder::build(const QString& root, const ProjectTreeOptions& options,
                                                      const Lister& lister, bool* rootUnlisted)
{
    const QFileInfo info(root);
    if (!info.exists() && !info.isSymLink())
        return std::nullopt;
    DirectoryEntry entry;
    entry.name = info.fileName();
    entry.isDirectory = info.isDir();
    FileTreeNode node = makeNode(root, entry);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The root's listing is asked once: a lister that fails for it says so here.
    bool unlisted = false;
    const Lister noting = [&](const QString& folder) {
        auto listed = lister(folder);
        if (!listed && folder == root)
            unlisted = true;
        return listed;
    };
    buildChildren(node, 0, options, noting, collator);
    if (rootUnlisted)
        *rootUnlisted = unlisted;
    return node;
}

} // namespace velmo
