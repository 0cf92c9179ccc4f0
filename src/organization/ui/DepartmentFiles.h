#pragma once
// The file lists of one opened department, read in one pass off the GUI thread.
// Symbolic links to folders are leaves: nothing below them is listed.
#include "organization/Department.h"

#include <QMap>
#include <QSet>
#include <QStringList>
#include <optional>

namespace velmo {

struct DepartmentFiles {
    std::optional<QString> charterPath;   // "_charter.md" directly in the folder
    QStringList configFiles;              // knowledge/**.json, outside knowledge/routines
    QStringList dataFiles;                // data/**
    QSet<QString> discoveredSubfolders;   // non-hidden folders directly inside the department
    QMap<QString, QStringList> subfolderFiles; // extra subfolder name -> its files (existing folders only)

    bool operator==(const DepartmentFiles&) const = default;
};

// Every regular, non-hidden file below `folder`, sorted by file name; `extensions`
// (exact, case-sensitive) filters when not empty; entries whose first component
// is in `excluded` are left out.
QStringList listOrgFiles(const QString& folder, const QStringList& extensions = {},
                         const QStringList& excluded = {});
QSet<QString> discoverSubfolders(const QString& departmentFolder);
// The extra subfolder names: known, runtime-known and discovered, minus
// "knowledge" and "data", sorted.
QStringList extraSubfolderNames(const QSet<QString>& known, const QSet<QString>& runtimeKnown,
                                const QSet<QString>& discovered);
DepartmentFiles readDepartmentFiles(const Department& department, const QSet<QString>& runtimeKnown);

} // namespace velmo
