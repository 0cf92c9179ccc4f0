#pragma once
// Files the configuration tests stand in with: small executables found on a
// PATH, and the MCP server script resource the installer copies.
#include "support/TestFiles.h"

#include <QByteArray>
#include <QString>

namespace velmo::test {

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
