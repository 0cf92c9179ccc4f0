#pragma once
// The routine linter: finds what makes a routine silently vanish or never fire,
// and an agents file that gave no agent, in a fixed order, with fixed messages
// and fixes. It changes and logs nothing.
#include "organization/Template.h"

#include <QHash>
#include <QString>
#include <optional>

namespace velmo {

struct RoutineDiagnostic {
    enum class Severity { warning, error };
    enum class Rule {
        missingH1, titleNotRoutinePrefixed, missingCadence, unknownCadence, missingAgent, unknownAgent,
        missingTrigger, invalidTrigger, missingWorkflow, misplacedRoutine, wrongRoutinesFolder, malformedMetadata,
        unreadableAgents, // a department's `_agents.md` from which no agent could be read
    };

    QString fileURL;                    // absolute path of the file or folder concerned
    std::optional<QString> departmentId;
    std::optional<QString> routineId;
    Rule rule = Rule::missingH1;
    Severity severity = Severity::error;
    QString message;
    QString fix;

    // "<path>::<rule>"
    QString id() const;
    bool operator==(const RoutineDiagnostic&) const = default;

    static QList<RoutineDiagnostic> lint(const Template& organization, const QString& organizationFolder);
    static QList<RoutineDiagnostic> lintRoutine(const Routine& routine, const Department& department);
    static QList<RoutineDiagnostic> lintDepartmentFolders(const Department& department);
    static std::optional<RoutineDiagnostic> lintAgentsFile(const Department& department);
    static QList<RoutineDiagnostic> lintOrganizationRoot(const QString& organizationFolder);

    static QHash<QString, QString> looseMetadata(const QStringList& lines);
    static QHash<QString, QString> strictMetadata(const QStringList& lines);
    static bool looksLikeRoutineFile(const QString& file);
    static QList<RoutineDiagnostic> misplacedFileDiagnostics(const QString& folder,
                                                             const std::optional<QString>& departmentId);
};

QString rawValue(RoutineDiagnostic::Rule rule);
QString rawValue(RoutineDiagnostic::Severity severity);
std::optional<RoutineDiagnostic::Rule> diagnosticRuleFromRaw(const QString& raw);
std::optional<RoutineDiagnostic::Severity> diagnosticSeverityFromRaw(const QString& raw);
size_t qHash(const RoutineDiagnostic& diagnostic, size_t seed = 0);

} // namespace velmo
