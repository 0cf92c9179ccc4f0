#pragma once
// Subfolder names that a template manifest lists for a department: each must
// be one plain path component ("logs"), never "", ".", "..", or a path.
#include <QSet>
#include <QString>
#include <QStringList>

namespace velmo {

bool isSingleFolderName(const QString& name);
// The names that are single components; the others are dropped with a warning.
QSet<QString> singleFolderNames(const QStringList& names);
// `folder/name` is a real folder directly inside `folder`, compared on
// canonical paths; a name that is not one component, a link, or a path whose
// resolution fails is not.
bool isContainedSubfolder(const QString& folder, const QString& name);

} // namespace velmo
