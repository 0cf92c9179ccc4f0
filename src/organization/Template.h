#pragma once
// The loaded organization of one project.
#include "organization/Department.h"
#include "organization/TemplateManifest.h"

#include <QMap>
#include <QSet>
#include <optional>

namespace velmo {

struct Template {
    QString id;
    QString name;
    QString description;
    QString version;
    QString icon;
    QString sourcePath;    // the organization folder it was read from
    QList<Department> departments;
    QList<Agent> systemAgents;
    QSet<QString> runtimeKnownSubfolders;
    std::optional<QString> handbook;
    std::optional<QString> defaultAgentId;
    std::optional<QMap<QString, QString>> defaultHotkeys;

    // Identity, default agent and hotkeys from the manifest; the rest as given.
    static Template fromManifest(const TemplateManifest& manifest, const QString& folder,
                                 QList<Department> departments, QList<Agent> systemAgents,
                                 QSet<QString> runtimeKnownSubfolders, std::optional<QString> handbook);

    bool operator==(const Template&) const = default;
};

} // namespace velmo
