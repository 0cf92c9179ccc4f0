#pragma once
// Writes small organization trees into a temporary folder.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace velmo::test {

class OrgFixture {
public:
    OrgFixture() { dir.setAutoRemove(true); }

    QString path(const QString& relative = {}) const
    {
        return relative.isEmpty() ? dir.path() : QDir(dir.path()).filePath(relative);
    }

    QString write(const QString& relative, const QByteArray& content) const
    {
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            qFatal("cannot write fixture file %s", qPrintable(file));
        out.write(content);
        return file;
    }

    QString mkdir(const QString& relative) const
    {
        QDir().mkpath(path(relative));
        return path(relative);
    }

    QString read(const QString& relative) const
    {
        QFile in(path(relative));
        if (!in.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(in.readAll());
    }

    QTemporaryDir dir;
};

} // namespace velmo::test
