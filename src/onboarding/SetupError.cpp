#include "onboarding/SetupError.h"

namespace velmo {

QString SetupError::errorDescription() const
{
    switch (kind) {
    case Kind::claudeCheckFailed: return QStringLiteral("Failed to check AI CLI: ") + text;
    case Kind::downloadFailed: return QStringLiteral("Failed to download AI CLI: ") + text;
    case Kind::authFailed: return QStringLiteral("Authentication failed: ") + text;
    case Kind::configurationFailed: return QStringLiteral("Failed to configure VELMO: ") + text;
    case Kind::unknown: return QStringLiteral("An unexpected error occurred: ") + text;
    case Kind::claudeNotFound: return QStringLiteral("AI CLI was not found on your system.");
    }
    return {};
}

} // namespace velmo
