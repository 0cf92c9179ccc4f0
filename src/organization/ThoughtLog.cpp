#include "organization/ThoughtLog.h"

namespace velmo {

QString rawValue(ThoughtLogType type)
{
    switch (type) {
    case ThoughtLogType::info: return QStringLiteral("info");
    case ThoughtLogType::toolUse: return QStringLiteral("toolUse");
    case ThoughtLogType::reasoning: return QStringLiteral("reasoning");
    case ThoughtLogType::error: return QStringLiteral("error");
    }
    return {};
}

QString rawValue(ExecutionStatus status)
{
    switch (status) {
    case ExecutionStatus::idle: return QStringLiteral("idle");
    case ExecutionStatus::running: return QStringLiteral("running");
    case ExecutionStatus::paused: return QStringLiteral("paused");
    case ExecutionStatus::completed: return QStringLiteral("completed");
    case ExecutionStatus::failed: return QStringLiteral("failed");
    }
    return {};
}

} // namespace velmo
