#pragma once
// One agent tool's versions as the settings window shows them: what the app
// installed, what the manifest recommends and requires, what upstream has,
// the flags derived from them and the notes of the releases an update brings.
#include "provisioning/CLIVersionManifest.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace velmo {

struct CLIReleaseNote {
    QString version;
    QString body;
    std::optional<QDateTime> publishedAt;
    bool isBreaking = false;

    bool operator==(const CLIReleaseNote&) const = default;
};

struct CLIVersionStatus {
    std::optional<QString> installed;
    std::optional<QString> recommended;
    std::optional<QString> minimum;
    std::optional<QString> upstream;
    bool isBlocked = false;
    bool isBelowMinimum = false;
    bool hasManifestUpdate = false;
    bool upstreamAhead = false;
    QList<CLIReleaseNote> releaseNotes;

    bool operator==(const CLIVersionStatus&) const = default;

    // The flags and figures from the three sources; the notes are left empty.
    static CLIVersionStatus derive(const std::optional<QString>& installed,
        const std::optional<ProviderVersionInfo>& entry, const std::optional<QString>& upstream);
};

// The notes of a GitHub releases list for installed < version <= upstream,
// newest first; an empty list for anything that is not an array of objects.
QList<CLIReleaseNote> parseCodexReleaseNotes(const QByteArray& releases, const QString& installed, const QString& upstream);

// The single note Claude Code gets when upstream is newer than the installed version.
QList<CLIReleaseNote> claudeReleaseNotes(const QString& installed, const QString& upstream);

} // namespace velmo
