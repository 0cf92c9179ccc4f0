#include "agents/sessions/FinalizationReason.h"

namespace velmo {

QString rawValue(FinalizationReason reason)
{
    switch (reason) {
    case FinalizationReason::completed: return QStringLiteral("completed");
    case FinalizationReason::streamEnded: return QStringLiteral("streamEnded");
    case FinalizationReason::failed: return QStringLiteral("failed");
    case FinalizationReason::userArchived: return QStringLiteral("userArchived");
    case FinalizationReason::userDeleted: return QStringLiteral("userDeleted");
    }
    return {};
}

QString endingText(FinalizationReason reason)
{
    switch (reason) {
    case FinalizationReason::completed: return QStringLiteral("the thread completed");
    case FinalizationReason::streamEnded: return QStringLiteral("the agent process ended");
    case FinalizationReason::failed: return QStringLiteral("the thread failed");
    case FinalizationReason::userArchived: return QStringLiteral("the user archived the thread");
    case FinalizationReason::userDeleted: return QStringLiteral("the user deleted the thread");
    }
    return {};
}

std::optional<FinalizationReason> finalizationReasonFromRaw(const QString& raw)
{
    for (auto r : {FinalizationReason::completed, FinalizationReason::streamEnded, FinalizationReason::failed,
                   FinalizationReason::userArchived, FinalizationReason::userDeleted})
        if (rawValue(r) == raw)
            return r;
    return std::nullopt;
}

} // namespace velmo
