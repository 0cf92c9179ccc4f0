#include "organization/ui/DepartmentFiles.h"

#include "organization/SubfolderName.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <algorithm>

namespace velmo {

namespace {

bool isRealFolder(const QString& path)
{
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink();
}

} // namespace

QStringList listOrgFiles(const QString& folder, const QStringList& extensions, const QStringList& excluded)
{
    QStringList files;
    if (!isRealFolder(folder))
        return files;
    const QString root = QDir(folder).absolutePath() + QLatin1Char('/');
    // Without FollowSymlinks the iterator does not descend into linked folders.
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString relative = path.mid(root.size());
        if (!excluded.isEmpty() && excluded.contains(relative.section(QLatin1Char('/'), 0, 0)))
            continue;
        if (info.isDir() || !info.exists())
            continue;
        if (!extensions.isEmpty() && !extensions.contains(info.suffix()))
            continue;
        // Exact-suffix test: "a.JSON" has suffix "JSON", which is not "json".
        files.append(path);
    }
    std::stable_sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
        return QStringView(a).mid(a.lastIndexOf(QLatin1Char('/')) + 1)
               < QStringView(b).mid(b.lastIndexOf(QLatin1Char('/')) + 1);
    });
    return files;
}

QSet<QString> discoverSubfolders(const QString& departmentFolder)
{
    QSet<QString> names;
    if (!isRealFolder(departmentFolder))
        return names;
    const QFileInfoList entries = QDir(departmentFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (!entry.isSymLink())
            names.insert(entry.fileName());
    }
    return names;
}

QStringList extraSubfolderNames(const QSet<QString>& known, const QSet<QString>& runtimeKnown,
                                const QSet<QString>& discovered)
{
    QSet<QString> all = known;
    all.unite(runtimeKnown);
    all.unite(discovered);
    all.remove(QStringLiteral("knowledge"));
    all.remove(QStringLiteral("data"));
    QStringList names(all.begin(), all.end());
    std::sort(names.begin(), names.end());
    return names;
}

DepartmentFiles readDepartmentFiles(const Department& department, const QSet<QString>& runtimeKnown)
{
    DepartmentFiles files;
    const QString folder = department.folderURL;
    if (!isRealFolder(folder))
        return files; // a linked department is a leaf
    const QString charter = folder + QStringLiteral("/_charter.md");
    if (QFileInfo(charter).isFile())
        files.charterPath = charter;
    files.configFiles = listOrgFiles(folder + QStringLiteral("/knowledge"), {QStringLiteral("json")},
                                     {QStringLiteral("routines")});
    files.dataFiles = listOrgFiles(folder + QStringLiteral("/data"));
    files.discoveredSubfolders = discoverSubfolders(folder);
    for (const QString& name : extraSubfolderNames(department.knownSubfolders, runtimeKnown, files.discoveredSubfolders)) {
        if (isContainedSubfolder(folder, name))
            files.subfolderFiles.insert(name, listOrgFiles(folder + QLatin1Char('/') + name));
    }
    return files;
}

} // namespace velmo
