#pragma once
// The login autostart entry: a desktop entry in the user's XDG autostart folder
// that starts the given executable. Only files that carry our marker are ever
// replaced or removed, so an entry the user wrote by hand stays.
#include <QString>

namespace velmo {

enum class AutostartError { none, foreignFile, writeFailed, removeFailed };
QString autostartErrorText(AutostartError error);

class AutostartEntry {
public:
    static constexpr const char* kFileName = "org.velmo.Velmo.desktop";
    static constexpr const char* kMarker = "X-Velmo-Autostart=true";

    // $XDG_CONFIG_HOME/autostart/org.velmo.Velmo.desktop ($HOME/.config when unset or relative).
    static QString filePath();
    // The entry's text for `executable`.
    static QString contents(const QString& executable);
    // One argument of an Exec key, quoted and escaped by the Desktop Entry rules.
    static QString execArgument(const QString& argument);

    // Writes (enabled) or removes (disabled) the entry, atomically.
    static AutostartError sync(bool enabled, const QString& executable);
    static bool isOurs(const QString& path);
};

} // namespace velmo
