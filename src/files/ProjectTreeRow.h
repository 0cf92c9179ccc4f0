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
    bool operator==(const ProjectTreeRow&) const = default;
};

} // namespace velmo
