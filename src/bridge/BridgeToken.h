#pragma once
// The bridge's access token: a fresh random 256-bit value at every start,
// written for the MCP server script to ~/.velmo/bridge-token (file 0600,
// folder 0700) and required in every handshake's X-Velmo-Token header.
#include <QByteArray>
#include <QString>

namespace velmo {

enum class BridgeTokenError { folderNotCreated, fileNotWritten };
QString describe(BridgeTokenError error);

class BridgeToken {
public:
    // "<home>/.velmo/bridge-token".
    static QString defaultPath();
    // 64 lowercase hexadecimal digits from the system's secure random source.
    static QByteArray generate();
    // Writes `token` to `path` atomically with mode 0600, the folder 0700.
    static std::optional<BridgeTokenError> write(const QByteArray& token, const QString& path);
    // Constant-time comparison; an empty expected token matches nothing.
    static bool matches(const QByteArray& expected, const QByteArray& presented);
};

} // namespace velmo
