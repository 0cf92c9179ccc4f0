#pragma once
// One visible row of the project tree as the list shows it.
#include <QString>

namespace velmo {

struct ProjectTreeRow {
    QString id;
    QString name;
    int depth = 0;
    bool isDirectory = false;
    bool isExpanded = false;
    bool isRoot = false;
    bool isRoutine = false;
    bool isSelected = false;
    int recency = -1; // TouchRecency as an int; -1 for none
    int childCount = 0;
    QString iconName;
    QString iconColorName;
    // A routine row's routine: its cadence ("Daily", …; empty when the
    // organization has no routine for the file) and whether it runs now.
    QString routineCadence;
    QString routineCadenceColor;
    bool routineRunning = false;
    bool operator==(const ProjectTreeRow&) const = default;
};

} // namespace velmo
