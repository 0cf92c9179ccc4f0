#include "organization/OrganizationEnums.h"

namespace velmo {

namespace {

template <typename E, size_t N>
std::optional<E> fromRaw(const QString& raw, const E (&cases)[N])
{
    for (E value : cases) {
        if (rawValue(value) == raw)
            return value;
    }
    return std::nullopt;
}

constexpr AgentStatus kAgentStatuses[] = {AgentStatus::idle, AgentStatus::ready, AgentStatus::active,
                                          AgentStatus::processing};
constexpr StepStatus kStepStatuses[] = {StepStatus::pending, StepStatus::executing, StepStatus::completed,
                                        StepStatus::failed};
constexpr RoutineCadence kCadences[] = {RoutineCadence::daily, RoutineCadence::weekly, RoutineCadence::monthly,
                                        RoutineCadence::continuous, RoutineCadence::onDemand};

} // namespace

QString rawValue(AgentStatus status)
{
    switch (status) {
    case AgentStatus::idle: return QStringLiteral("idle");
    case AgentStatus::ready: return QStringLiteral("ready");
    case AgentStatus::active: return QStringLiteral("active");
    case AgentStatus::processing: return QStringLiteral("processing");
    }
    return {};
}

QString rawValue(StepStatus status)
{
    switch (status) {
    case StepStatus::pending: return QStringLiteral("pending");
    case StepStatus::executing: return QStringLiteral("executing");
    case StepStatus::completed: return QStringLiteral("completed");
    case StepStatus::failed: return QStringLiteral("failed");
    }
    return {};
}

QString rawValue(RoutineCadence cadence)
{
    switch (cadence) {
    case RoutineCadence::daily: return QStringLiteral("daily");
    case RoutineCadence::weekly: return QStringLiteral("weekly");
    case RoutineCadence::monthly: return QStringLiteral("monthly");
    case RoutineCadence::continuous: return QStringLiteral("continuous");
    case RoutineCadence::onDemand: return QStringLiteral("onDemand");
    }
    return {};
}

std::optional<AgentStatus> agentStatusFromRaw(const QString& raw) { return fromRaw(raw, kAgentStatuses); }
std::optional<StepStatus> stepStatusFromRaw(const QString& raw) { return fromRaw(raw, kStepStatuses); }
std::optional<RoutineCadence> routineCadenceFromRaw(const QString& raw) { return fromRaw(raw, kCadences); }

const QList<StepStatus>& allStepStatuses()
{
    static const QList<StepStatus> all(std::begin(kStepStatuses), std::end(kStepStatuses));
    return all;
}

const QList<RoutineCadence>& allRoutineCadences()
{
    static const QList<RoutineCadence> all(std::begin(kCadences), std::end(kCadences));
    return all;
}

} // namespace velmo
