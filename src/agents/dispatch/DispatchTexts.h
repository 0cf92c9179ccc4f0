#pragma once
// The turns through which agents hand work to each other and report back.
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace velmo {

// The task a routed agent receives: the reason when given, a blank line, the context.
QString routedTaskBody(const std::optional<QString>& reason, const QString& context);
// The turn sent into a thread that is already running: "[Task from <caller>] <body>".
QString routedTaskTurn(const QString& callerName, const QString& body);
// "[Report from <agent>]", a blank line, the report.
QString reportTurn(const QString& childName, const QString& report);
// "[Report from <agent>] failed: <reason>".
QString failedReportTurn(const QString& childName, const QString& reason);
// A chain whose caller's thread ended after `done` of `count` steps: the
// report of the last step that ran, then "[Chain stopped after step <done>
// of <count>: the caller's thread ended]".
QString chainStoppedTurn(const QString& lastAgent, int done, int count, const std::optional<QString>& output);
// "[Routing] Unknown target '<target>'."
QString unknownTargetTurn(const QString& target);
// The next chain step's context with the previous step's output appended.
QString chainStepContext(const QString& context, const std::optional<QString>& previousOutput);
// A parallel step's output: each branch's output under its agent's name.
QString parallelOutput(const QList<QPair<QString, QString>>& branchOutputs);

} // namespace velmo
