#include "agents/providers/ToolInputDecoder.h"

#include "core/LooseJsonFields.h"
#include "model/AIMessage.h"
#include "core/Log.h"

#include <QJsonArray>

namespace velmo {

namespace {

using loosejson::objectList;
using loosejson::text;

std::optional<bool> boolean(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isBool() ? std::optional(value.toBool()) : std::nullopt;
}

QList<RedirectTarget> redirectTargets(const QList<QJsonObject>& objects)
{
    QList<RedirectTarget> targets;
    for (const QJsonObject& object : objects) {
        auto target = text(object, "target");
        auto context = text(object, "context");
        if (target && context)
            targets.append({*target, *context});
    }
    return targets;
}

ChainStep chainStep(const QJsonObject& object)
{
    ChainStep step;
    step.target = text(object, "target");
    step.context = text(object, "context");
    if (auto parallel = objectList(object, "parallel"))
        step.parallel = redirectTargets(*parallel);
    return step;
}

QString flag(const std::optional<bool>& value)
{
    return value.value_or(false) ? QStringLiteral("true") : QStringLiteral("false");
}

// Claude's tools also carry the fire-and-forget flags and the social ingestion,
// and their dispatch is logged; Codex's tools carry only the dispatch fields.
void decodeDispatchFields(const QString& name, const QJsonObject& input, AIToolInput& out, bool claudeFields)
{
    if (name.endsWith(QLatin1String("RedirectToAgent"))) {
        out.redirectTarget = text(input, "target");
        out.redirectContext = text(input, "context");
        out.redirectReason = text(input, "reason");
        out.redirectThread = text(input, "thread");
        if (!claudeFields)
            return;
        out.redirectFireAndForget = boolean(input, "fireAndForget");
        logInfo(ai) << QStringLiteral("parser: redirect to: %1 (thread: %2, fireAndForget: %3)")
                                .arg(out.redirectTarget.value_or(QStringLiteral("nil")),
                                     out.redirectThread.value_or(QStringLiteral("new")), flag(out.redirectFireAndForget));
    } else if (name.endsWith(QLatin1String("RedirectToMultipleAgents"))) {
        const auto targets = objectList(input, "targets");
        if (!targets)
            return;
        out.multiRedirectTargets = redirectTargets(*targets);
        out.multiRedirectReason = text(input, "reason");
        out.multiRedirectThread = text(input, "thread");
        if (!claudeFields)
            return;
        out.multiRedirectFireAndForget = boolean(input, "fireAndForget");
        logInfo(ai) << QStringLiteral("parser: multi-redirect to %1 agents (fireAndForget: %2)")
                                .arg(out.multiRedirectTargets->size())
                                .arg(flag(out.multiRedirectFireAndForget));
    } else if (name.endsWith(QLatin1String("ChainAgents"))) {
        const auto steps = objectList(input, "steps");
        if (!steps)
            return;
        QList<ChainStep> chain;
        for (const QJsonObject& step : *steps)
            chain.append(chainStep(step));
        out.chainSteps = chain;
        out.chainPassOutput = boolean(input, "passOutput").value_or(true);
        out.chainReason = text(input, "reason");
        if (claudeFields)
            logInfo(ai) << QStringLiteral("parser: chain with %1 steps (passOutput: %2)")
                                    .arg(chain.size())
                                    .arg(flag(out.chainPassOutput));
    } else if (name.endsWith(QLatin1String("velmo_meetings_listen"))) {
        out.meetingTopic = text(input, "topic");
    } else if (claudeFields && name.endsWith(QLatin1String("ingest_user_social"))) {
        out.ingestHandle = text(input, "handle");
        out.ingestRefresh = boolean(input, "refresh");
        logInfo(ai) << QStringLiteral("parser: ingest_user_social handle=%1 refresh=%2")
                                .arg(out.ingestHandle.value_or(QStringLiteral("nil")), flag(out.ingestRefresh));
    }
}

} // namespace

std::optional<AIQuestion> decodeQuestion(const QJsonObject& object)
{
    auto question = text(object, "question");
    auto header = text(object, "header");
    if (!question || !header)
        return std::nullopt;
    AIQuestion decoded{newUuidText(), *question, *header, {}, boolean(object, "multiSelect").value_or(false)};
    if (auto options = objectList(object, "options")) {
        for (const QJsonObject& option : *options) {
            if (auto label = text(option, "label"))
                decoded.options.append({newUuidText(), *label, text(option, "description").value_or(QString())});
        }
    }
    return decoded;
}

AIToolInput decodeToolInput(const QString& toolName, const QJsonObject& input, ToolInputSource source)
{
    AIToolInput out;
    out.command = text(input, "command");
    out.filePath = text(input, "file_path");
    if (!out.filePath && source == ToolInputSource::codex)
        out.filePath = text(input, "path");
    out.pattern = text(input, "pattern");
    out.description = text(input, "description");
    if (auto questions = objectList(input, "questions")) {
        QList<AIQuestion> decoded;
        for (const QJsonObject& object : *questions)
            if (auto question = decodeQuestion(object))
                decoded.append(*question);
        out.questions = decoded;
    }
    decodeDispatchFields(toolName, input, out, source != ToolInputSource::codex);
    return out;
}

} // namespace velmo
