#pragma once
// The context menu of a routine row as data: every title, mark and item computed
// from the routine, the scheduler's state and the routine's department. The QML
// menu draws the list and hands the chosen item's action back to the model.
#include "organization/Department.h"
#include "organization/Routine.h"

#include <QVariantList>

namespace velmo {

struct RoutineMenuState {
    bool isScheduled = false;
    qint64 maxRuns = 0;   // 0 = unlimited
    qint64 runCount = 0;
    std::optional<Department> department;
};

// Each entry is a map: "kind" ("action", "divider", "text", "submenu"), "title",
// "icon", "checked", "action" and "argument" for actions, "items" for submenus.
QVariantList buildRoutineScheduleMenu(const Routine& routine, const RoutineMenuState& state);

const QStringList& intervalChoices();
const QStringList& startTimeChoices();
const QStringList& triggerTimeChoices();
const QList<int>& maxRunChoices();

} // namespace velmo
