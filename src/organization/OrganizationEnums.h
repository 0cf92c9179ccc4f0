#pragma once
// The small closed sets of the organization: agent activity, step progress and
// routine cadence, each with its raw text.
#include <QHashFunctions>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace velmo {

inline namespace OrganizationEnums {
Q_NAMESPACE
enum class AgentStatus { idle, ready, active, processing };
Q_ENUM_NS(AgentStatus)
enum class StepStatus { pending, executing, completed, failed };
Q_ENUM_NS(StepStatus)
enum class RoutineCadence { daily, weekly, monthly, continuous, onDemand };
Q_ENUM_NS(RoutineCadence)
} // namespace OrganizationEnums

QString rawValue(AgentStatus status);
QString rawValue(StepStatus status);
QString rawValue(RoutineCadence cadence);

// Exact, case-sensitive matches of the raw texts; anything else gives none.
std::optional<AgentStatus> agentStatusFromRaw(const QString& raw);
std::optional<StepStatus> stepStatusFromRaw(const QString& raw);
std::optional<RoutineCadence> routineCadenceFromRaw(const QString& raw);

// All cases in declaration order.
const QList<StepStatus>& allStepStatuses();
const QList<RoutineCadence>& allRoutineCadences();

} // namespace velmo
