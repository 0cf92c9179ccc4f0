#pragma once
// Files a test lays out or reads back: configuration files, stand-in tools,
// the JSON a service wrote.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QString>
#include <QtTest>

namespace velmo::test {

// Writes `bytes` to `path`, replacing what was there and making its folders;
// `executable` lets the owner run it.
inline void writeFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    file.write(bytes);
    file.close();
    if (executable)
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A stand-in tool: a shell script named `name` in `folder`.
inline void writeTool(const QString& folder, const QString& name, const QByteArray& script)
{
    writeFile(folder + QLatin1Char('/') + name, "#!/bin/sh\n" + script, true);
}

// Puts the machine's own `name` into `folder`, for a PATH of stand-ins only.
inline void linkTool(const QString& folder, const QString& name)
{
    const QString real = QStandardPaths::findExecutable(name);
    QVERIFY2(!real.isEmpty(), qPrintable(name));
    QVERIFY(QFile::link(real, folder + QLatin1Char('/') + name));
}

// The file's bytes; empty when it cannot be read.
inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The file's top-level JSON object; empty when it is missing or not an object.
inline QJsonObject readJsonObject(const QString& path)
{
    return QJsonDocument::fromJson(readFile(path)).object();
}

} // namespace velmo::test
