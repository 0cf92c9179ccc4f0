#include "provisioning/CLIDownloadError.h"

namespace velmo {

CLIDownloadError CLIDownloadError::make(Kind kind, QString message)
{
    CLIDownloadError error;
    error.kind = kind;
    error.message = std::move(message);
    return error;
}

CLIDownloadError CLIDownloadError::mismatch(QString expected, QString actual)
{
    CLIDownloadError error;
    error.kind = Kind::checksumMismatch;
    error.expected = std::move(expected);
    error.actual = std::move(actual);
    return error;
}

QString CLIDownloadError::description() const
{
    switch (kind) {
    case Kind::versionResolutionFailed:
        return QStringLiteral("Failed to determine latest version: ") + message;
    case Kind::downloadFailed:
        return QStringLiteral("Download failed: ") + message;
    case Kind::checksumMismatch:
        return QStringLiteral("Checksum verification failed (expected: ") + expected.left(12)
            + QStringLiteral("..., got: ") + actual.left(12) + QStringLiteral("...)");
    case Kind::checksumUnavailable:
        return QStringLiteral("No checksum is published for this download, so it was not installed: ") + message;
    case Kind::extractionFailed:
        return QStringLiteral("Failed to extract archive: ") + message;
    case Kind::invalidVersion:
        return QStringLiteral("The release server named an invalid version: ") + message;
    case Kind::versionBlocked:
        return QStringLiteral("Version ") + message + QStringLiteral(" is blocked and will not be installed.");
    case Kind::installFailed:
        return QStringLiteral("Failed to install: ") + message;
    case Kind::insufficientDiskSpace:
        return QStringLiteral("Insufficient disk space. Claude Code requires ~300MB, Codex requires ~420MB.");
    case Kind::cancelled:
        return QStringLiteral("The download was cancelled.");
    case Kind::busy:
        return QStringLiteral("Another install is under way.");
    }
    return QString();
}

} // namespace velmo
