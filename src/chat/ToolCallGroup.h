#pragma once
// What a group of tool calls shows: running and stopped calls as badges, failed
// calls with their error, completed calls folded into one summary pill that
// opens into a row per call. Pure functions of the calls and their results.
#include "model/RichMessage.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace velmo {

struct ToolGroup {
    QString id; // the tool name
    QString toolName;
    int count = 0;
    ToolCallStatus status = ToolCallStatus::completed;
    friend bool operator==(const ToolGroup&, const ToolGroup&) = default;
};

using ToolResults = QHash<QString, ToolResultContent>; // tool call id -> its result

// The tool-call blocks of the messages, message by message, in content order.
QList<ToolCallContent> toolCallsOf(const QList<RichMessage>& messages);
// The result blocks by the call they answer; a later block replaces an earlier one.
ToolResults toolResultsOf(const QList<RichMessage>& messages);
// Some call's name contains "display_analysis" (a server prefix may stand before it).
bool showsAnalysisButton(const QList<ToolCallContent>& calls);

// The status a call is shown with: a call answered by an error result has
// failed, whatever the stored status says.
ToolCallStatus shownStatus(const ToolCallContent& call, const ToolResults& results);

// The calls shown with `status`, in call order.
QList<ToolCallContent> callsWithStatus(const QList<ToolCallContent>& calls, const ToolResults& results,
                                       ToolCallStatus status);
// One group per distinct name among the completed calls, in first-seen order (names compare exactly).
QList<ToolGroup> groupedTools(const QList<ToolCallContent>& completed);
// "Read, +2, +2 more" for three Reads then two Bashes; empty without completed calls.
QString summaryText(const QList<ToolCallContent>& completed);

// The badge symbol of a status: "clock", "gear", "checkmark.circle.fill", "xmark.circle.fill", "stop.circle.fill".
QString badgeSymbol(ToolCallStatus status);

// Everything the group view lays out: {running, failed, stopped, completed (rows),
// completedCount, summaryText, showsAnalysisButton, isEmpty}.
QVariantMap toolGroupForView(const QList<ToolCallContent>& calls, const ToolResults& results);

} // namespace velmo
