#include "model/AIServiceStatus.h"

namespace velmo {

QString describe(const AIServiceError& error)
{
    using K = AIServiceError::Kind;
    switch (error.kind) {
    case K::notInstalled:
        return displayName(error.provider)
            + QStringLiteral(" is not installed. Download it from Velmo Settings or run setup again.");
    case K::failedToStart: return QStringLiteral("Failed to start AI service: ") + error.detail;
    case K::failedToSend: return QStringLiteral("Failed to send message: ") + error.detail;
    case K::parseError: return QStringLiteral("Failed to parse AI output: ") + error.detail;
    case K::unsupportedOperation: return QStringLiteral("Operation not supported: ") + error.detail;
    case K::processNotRunning: return QStringLiteral("AI process is not running");
    case K::stopped: return QStringLiteral("The turn was stopped");
    }
    return {};
}

} // namespace velmo
