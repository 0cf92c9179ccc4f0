#pragma once
// The context text an agent receives as its first turn: who it is, the
// organization around it, how to hand work on, the application's tools,
// today's calendar, the browser-weft playbook and the handbook. Pure text
// composition; PromptContextLoader gathers the inputs from disk.
#include "organization/Agent.h"
#include "organization/Routine.h"
#include "organization/Template.h"
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmo {

// The part of a calendar event the prompt shows.
struct PromptCalendarEvent {
    QString title;
    QDateTime start;
    QDateTime end;
    QString status;
    QStringList participants;
    bool operator==(const PromptCalendarEvent&) const = default;
};

struct BrowserWeftSummary {
    std::optional<QString> playbook;
    QStringList sites;
    QStringList flows;
    bool isEmpty() const { return !playbook && sites.isEmpty() && flows.isEmpty(); }
};

struct PromptContextInput {
    Agent agent;
    std::optional<Template> organization;
    QString projectFolder;
    QString organizationFolder;
    QDate today;
    QList<PromptCalendarEvent> todayEvents;
    BrowserWeftSummary weft;
    // Tool groups of the application's MCP server, in the script's order.
    QList<QPair<QString, QStringList>> toolGroups;
};

// The identity and context prompt.
QString composeContextPrompt(const PromptContextInput& input);
// Turn 1 of a conversation: the context, then the user's first message when given.
QString composeFirstTurn(const QString& context, const std::optional<QString>& initialMessage);
// Turn 1 of a routine run: the context, then the routine's workflow.
QString composeRoutineTurn(const QString& context, const Routine& routine);
// What a routine run is asked: the routine's name, purpose and workflow.
QString routineTask(const Routine& routine);
// Turn 1 of a thread spawned by another agent: the context, then the task.
QString composeTaskTurn(const QString& context, const QString& callerName, const QString& task);
// The line an agent writes after finishing routine step n: "STEP <n> COMPLETE".
QString routineStepMarker(int stepNumber);

} // namespace velmo
