#pragma once
// A private folder that lives as long as the fuzz program, for targets whose
// parser reads files rather than bytes.
#include "FuzzTarget.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace velmo::fuzz {

inline const QTemporaryDir& scratchFolder()
{
    static QTemporaryDir folder;
    return folder;
}

// Writes `bytes` to `name` in the scratch folder and returns its path.
inline QString scratchFile(const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(scratchFolder().path()).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fail("a scratch file can be written", path.toUtf8());
    return path;
}

} // namespace velmo::fuzz
