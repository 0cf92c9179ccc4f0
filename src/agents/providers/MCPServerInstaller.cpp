#include "agents/providers/MCPServerInstaller.h"

#include "core/Resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace velmo {

QString MCPServerInstaller::resourceScriptPath()
{
    return resourcePath(QStringLiteral("mcp-server/velmo-mcp.mjs"));
}

QString MCPServerInstaller::installedScriptPath()
{
    return QDir::homePath() + QStringLiteral("/.velmo/mcp-server/velmo-mcp.mjs");
}

MCPServerInstallResult MCPServerInstaller::install()
{
    QFile source(resourceScriptPath());
    if (!QFileInfo(source.fileName()).isFile())
        return {MCPServerInstallResult::Status::resourceMissing, {}};
    const QString target = installedScriptPath();
    if (!QDir().mkpath(QFileInfo(target).path()))
        return {MCPServerInstallResult::Status::failed, QStringLiteral("cannot create %1").arg(QFileInfo(target).path())};
    if (!source.open(QIODevice::ReadOnly))
        return {MCPServerInstallResult::Status::failed, source.errorString()};
    // Written beside the target and renamed over it: a running server keeps
    // its old file, a new one never sees half a script.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(source.readAll()) < 0 || !file.commit())
        return {MCPServerInstallResult::Status::failed, file.errorString()};
    return {MCPServerInstallResult::Status::installed, {}};
}

} // namespace velmo
