#pragma once
// One entry of a thread's thought log.
#include <QDateTime>
#include <QString>
#include <QUuid>

namespace velmo {

enum class ThoughtLogType { info, toolUse, reasoning, error };
QString rawValue(ThoughtLogType type);

struct ThoughtLog {
    QUuid id;
    QDateTime timestamp;
    QString message;
    ThoughtLogType type = ThoughtLogType::info;
};

enum class ExecutionStatus { idle, running, paused, completed, failed };
QString rawValue(ExecutionStatus status);

} // namespace velmo
