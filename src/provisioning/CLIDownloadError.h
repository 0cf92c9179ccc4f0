#pragma once
// Why a tool download or install ended, with its fixed English description.
#include <QString>

namespace velmo {

struct CLIDownloadError {
    enum class Kind {
        versionResolutionFailed,
        downloadFailed,
        checksumMismatch,
        checksumUnavailable,
        extractionFailed,
        invalidVersion,
        versionBlocked,
        installFailed,
        insufficientDiskSpace,
        cancelled,
        busy,
    };

    Kind kind = Kind::downloadFailed;
    QString message;  // the detail the description carries
    QString expected; // checksumMismatch only
    QString actual;   // checksumMismatch only

    QString description() const;

    static CLIDownloadError make(Kind kind, QString message = {});
    static CLIDownloadError mismatch(QString expected, QString actual);

    bool operator==(const CLIDownloadError&) const = default;
};

} // namespace velmo
