#pragma once
// One entry of a thread's thought log.
#include <QDateTime>
#include <QObject>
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

inline namespace ExecutionEnums {
Q_NAMESPACE
enum class ExecutionStatus { idle, running, paused, completed, failed };
Q_ENUM_NS(ExecutionStatus)
} // namespace ExecutionEnums
QString rawValue(ExecutionStatus status);

} // namespace velmo
