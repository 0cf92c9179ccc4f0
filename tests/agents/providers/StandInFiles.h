#pragma once
// Files the configuration tests stand in with: small executables found on a
// PATH, and the MCP server script resource the installer copies.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace velmo::test {

// Writes `bytes` to `path`, making its folders; `executable` lets the owner run it.
inline void writeFile(const QString& path, const QByteArray& bytes, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    file.close();
    if (executable)
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Makes `resources` the app's resource folder, holding `script` as the MCP
// server script; returns the script's path.
inline QString useStandInScript(const QString& resources, const QByteArray& script)
{
    const QString path = resources + "/mcp-server/velmo-mcp.mjs";
    writeFile(path, script);
    qputenv("VELMO_RESOURCE_DIR", resources.toUtf8());
    return path;
}

} // namespace velmo::test
