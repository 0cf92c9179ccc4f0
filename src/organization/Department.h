#pragma once
// One department folder: its charter, agents and routines.
#include "organization/Agent.h"
#include "organization/Routine.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <optional>

namespace velmo {

struct DepartmentCharter {
    QString mission;
    QStringList responsibilities;
    QStringList owns;
    QMap<QString, QString> deliversTo;
    QMap<QString, QString> receivesFrom;
    QString rawMarkdown;

    bool operator==(const DepartmentCharter&) const = default;
};

struct Department {
    QString id;            // the folder's name
    QString name;
    QString folderURL;     // absolute path of the department folder
    DepartmentCharter charter;
    QList<Agent> agents;
    QList<Routine> routines;
    QString routineSchedule;
    QSet<QString> knownSubfolders;

    // The first agent marked handler, else the first agent; none without agents.
    std::optional<Agent> handlerAgent() const;

    bool operator==(const Department&) const = default;
};

} // namespace velmo
