#pragma once
// What the sidebar shows of threads, as plain functions over the session
// manager's threads so that every rule is testable with a fixed clock.
#include "agents/sessions/thread/RoutineExecution.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace velmo {

// How far back a thread counts as recent, and how many are listed.
inline constexpr qint64 kRecentThreadWindowSeconds = 604800;
inline constexpr int kRecentThreadLimit = 5;

// The threads of the recent list: no routine (or spawned by a chain), last
// touched strictly after now minus the window, newest first (ties keep the
// threads' order), at most five.
QList<RoutineExecution*> recentThreads(const QList<RoutineExecution*>& threads, const QDateTime& now);

// The system agents that have threads, each once, in the order of their first
// thread: however many threads one of them holds (each /resume hands it one
// more), it is one row, its threads listed under it.
QList<Agent> systemAgentsWithThreads(const QList<RoutineExecution*>& threads);

// The threads of one agent, in the given order.
QList<RoutineExecution*> threadsOfAgent(const QList<RoutineExecution*>& threads, const QString& agentId);

// The thread bar's title: the selected thread's agent and title, else the
// active agent, else the prompt to pick one.
QString threadBarTitle(bool hasSessionManager, const RoutineExecution* selected, const std::optional<Agent>& activeAgent);

// How much of a routine's steps is done, 0..1; none without steps. A step
// counts once it has finished; the running step counts half, so the bar is
// full only after the last step has finished.
std::optional<double> stepFraction(const QList<RoutineStep>& steps, int currentStepIndex);

// The last thought of the thread; none without logs.
std::optional<QString> activityLine(const QList<ThoughtLog>& logs);

// The mark an agent's thread card shows beside its title.
enum class ThreadMark { none, spinner, running, failed, completed };
ThreadMark instanceCardMark(bool isProcessing, ExecutionStatus status);
QString rawValue(ThreadMark mark);

// The progress tint of an agent's thread card: "running", "failed",
// "completed" or "accent".
QString progressTint(ExecutionStatus status);

} // namespace velmo
