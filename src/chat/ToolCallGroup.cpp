#include "chat/ToolCallGroup.h"

#include "chat/ToolCallRow.h"

#include <QVariantList>

namespace velmo {

namespace {
constexpr int kResultLines = 10;
} // namespace

QList<ToolCallContent> toolCallsOf(const QList<RichMessage>& messages)
{
    QList<ToolCallContent> calls;
    for (const RichMessage& message : messages)
        for (const MessageContent& block : message.content)
            if (const auto* call = block.as<ToolCallContent>())
                calls.append(*call);
    return calls;
}

ToolResults toolResultsOf(const QList<RichMessage>& messages)
{
    ToolResults results;
    for (const RichMessage& message : messages)
        for (const MessageContent& block : message.content)
            if (const auto* result = block.as<ToolResultContent>())
                results.insert(result->toolCallId, *result);
    return results;
}

bool showsAnalysisButton(const QList<ToolCallContent>& calls)
{
    return std::any_of(calls.cbegin(), calls.cend(),
        [](const ToolCallContent& call) { return call.toolName.contains(QLatin1String("display_analysis")); });
}

ToolCallStatus shownStatus(const ToolCallContent& call, const ToolResults& results)
{
    const auto result = results.constFind(call.id);
    if (result != results.cend() && result->isError)
        return ToolCallStatus::failed;
    return call.status;
}

QList<ToolCallContent> callsWithStatus(const QList<ToolCallContent>& calls, const ToolResults& results,
                                       ToolCallStatus status)
{
    QList<ToolCallContent> chosen;
    for (const ToolCallContent& call : calls)
        if (shownStatus(call, results) == status)
            chosen.append(call);
    return chosen;
}

QList<ToolGroup> groupedTools(const QList<ToolCallContent>& completed)
{
    QList<ToolGroup> groups;
    for (const ToolCallContent& call : completed) {
        auto group = std::find_if(groups.begin(), groups.end(), [&](const ToolGroup& g) { return g.toolName == call.toolName; });
        if (group == groups.end())
            groups.append({call.toolName, call.toolName, 1, ToolCallStatus::completed});
        else
            ++group->count;
    }
    return groups;
}

QString summaryText(const QList<ToolCallContent>& completed)
{
    const QList<ToolGroup> groups = groupedTools(completed);
    if (groups.isEmpty())
        return {};
    QString text = groups.front().toolName;
    if (groups.front().count > 1)
        text += QStringLiteral(", +%1").arg(groups.front().count - 1);
    if (groups.size() > 1) {
        int rest = 0;
        for (qsizetype i = 1; i < groups.size(); ++i)
            rest += groups[i].count;
        text += QStringLiteral(", +%1 more").arg(rest);
    }
    return text;
}

QString badgeSymbol(ToolCallStatus status)
{
    switch (status) {
    case ToolCallStatus::pending: return QStringLiteral("clock");
    case ToolCallStatus::executing: return QStringLiteral("gear");
    case ToolCallStatus::completed: return QStringLiteral("checkmark.circle.fill");
    case ToolCallStatus::failed: return QStringLiteral("xmark.circle.fill");
    case ToolCallStatus::stopped: return QStringLiteral("stop.circle.fill");
    }
    return QStringLiteral("gear");
}

namespace {

QVariantMap badge(const ToolCallContent& call, ToolCallStatus status, const ToolResults& results)
{
    const auto result = results.constFind(call.id);
    const QString output = result != results.cend() ? result->output.value_or(QString()) : QString();
    return {{"id", call.id},
        {"toolName", call.toolName},
        {"status", rawValue(status)},
        {"symbol", badgeSymbol(status)},
        {"output", firstLines(output, kResultLines)},
        {"isError", result != results.cend() && result->isError}};
}

} // namespace

QVariantMap toolGroupForView(const QList<ToolCallContent>& calls, const ToolResults& results)
{
    QVariantList running;
    QVariantList failed;
    QVariantList stopped;
    QVariantList rows;
    QList<ToolCallContent> completed;
    for (const ToolCallContent& call : calls) {
        const ToolCallStatus status = shownStatus(call, results);
        if (status == ToolCallStatus::executing) {
            running.append(badge(call, status, results));
        } else if (status == ToolCallStatus::failed) {
            failed.append(badge(call, status, results));
        } else if (status == ToolCallStatus::stopped) {
            stopped.append(badge(call, status, results));
        } else if (status == ToolCallStatus::completed) {
            completed.append(call);
            const auto result = results.constFind(call.id);
            rows.append(toolRowForView(call, result != results.cend() ? std::optional(*result) : std::nullopt));
        }
    }
    return {{"running", running},
        {"failed", failed},
        {"stopped", stopped},
        {"completed", rows},
        {"completedCount", int(completed.size())},
        {"summaryText", summaryText(completed)},
        {"showsAnalysisButton", showsAnalysisButton(calls)},
        {"isEmpty", running.isEmpty() && failed.isEmpty() && stopped.isEmpty() && completed.isEmpty()}};
}

} // namespace velmo
