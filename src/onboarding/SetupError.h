#pragma once
// Why the onboarding stopped; its description is the failure screen's subtitle.
#include <QString>

namespace velmo {

struct SetupError {
    enum class Kind { claudeCheckFailed, downloadFailed, authFailed, configurationFailed, unknown, claudeNotFound };
    Kind kind = Kind::unknown;
    QString text;

    static SetupError unknown(const QString& text) { return {Kind::unknown, text}; }
    QString errorDescription() const;
    bool operator==(const SetupError&) const = default;
};

} // namespace velmo
