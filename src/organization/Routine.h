#pragma once
// One routine file and its workflow steps, as read from the organization folder.
#include "organization/OrganizationEnums.h"

#include <QList>
#include <QString>
#include <optional>

namespace velmo {

struct RoutineStep {
    QString id;          // "<file name with extension>-step-<n>"
    QString title;
    QString description;
    StepStatus status = StepStatus::pending;

    bool operator==(const RoutineStep&) const = default;
};

size_t qHash(const RoutineStep& step, size_t seed = 0);

struct Routine {
    QString id;            // "<department>/<file name without extension>"
    QString name;
    QString departmentId;
    QString agentName;
    RoutineCadence cadence = RoutineCadence::onDemand;
    std::optional<QString> trigger;
    std::optional<QString> estimatedDuration;
    QString purpose;
    QString rawMarkdown;
    QString fileURL;       // absolute path of the routine file
    QList<RoutineStep> steps;

    bool operator==(const Routine&) const = default;
};

} // namespace velmo
