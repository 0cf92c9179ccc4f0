#pragma once
// The agent tools' version manifest shipped among the app's resources
// ("cli-versions.json"): per tool, the approved version, the lowest accepted
// one and the versions that must not be used. One bad member fails the file.
#include "model/AIProvider.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmo {

struct ProviderVersionInfo {
    std::optional<QString> recommended;
    std::optional<QString> minimum;
    QStringList blocked;

    bool operator==(const ProviderVersionInfo&) const = default;
};

struct CLIVersionManifest {
    qint64 schemaVersion = 0;
    QMap<QString, ProviderVersionInfo> providers;

    // The entry of a tool, keyed by its raw value; none when the file says nothing.
    std::optional<ProviderVersionInfo> entry(AIProvider provider) const;

    // The decoded file, or why it does not decode.
    struct Decoded;
    static Decoded decode(const QByteArray& json);

    // Reads the file at `path` (default: the shipped resource) and logs why
    // when it is missing or does not decode. Reads the file on every call.
    static std::optional<CLIVersionManifest> load();
    static std::optional<CLIVersionManifest> load(const QString& path);
    static QString resourceFile();
};

struct CLIVersionManifest::Decoded {
    std::optional<CLIVersionManifest> manifest;
    QString error;
};

} // namespace velmo
