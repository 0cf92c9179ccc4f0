#include "relay/RelayPayloads.h"

#include "agents/sessions/thread/RoutineExecution.h"
#include "model/ChatEnums.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace velmo::RelayPayloads {
namespace {

const QSet<QString>& excludedNames()
{
    static const QSet<QString> names{QStringLiteral("node_modules"), QStringLiteral("DerivedData"), QStringLiteral("Pods"),
                                     QStringLiteral("__pycache__")};
    return names;
}

QJsonObject treeNode(const QFileInfo& info, int depth, int limit, int& budget)
{
    --budget;
    QJsonObject node{{QStringLiteral("name"), info.fileName()}, {QStringLiteral("path"), info.absoluteFilePath()}};
    if (!info.exists()) {
        node.insert(QStringLiteral("isDirectory"), false);
        return node;
    }
    if (info.isDir()) {
        node.insert(QStringLiteral("isDirectory"), true);
        QJsonArray children;
        if (depth < limit && !info.isSymLink()) {
            QFileInfoList entries = QDir(info.absoluteFilePath()).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
            QCollator collator;
            collator.setCaseSensitivity(Qt::CaseInsensitive);
            std::sort(entries.begin(), entries.end(),
                      [&](const QFileInfo& a, const QFileInfo& b) { return collator.compare(a.fileName(), b.fileName()) < 0; });
            for (const QFileInfo& entry : std::as_const(entries)) {
                if (budget <= 0)
                    break;
                if (entry.fileName().startsWith(QLatin1Char('.')) || excludedNames().contains(entry.fileName()))
                    continue;
                children.append(treeNode(entry, depth + 1, limit, budget));
            }
        }
        node.insert(QStringLiteral("children"), children);
        return node;
    }
    node.insert(QStringLiteral("isDirectory"), false);
    node.insert(QStringLiteral("size"), info.isSymLink() ? 0 : info.size());
    return node;
}

} // namespace

QJsonObject agentSummary(const Agent& agent)
{
    return {{QStringLiteral("id"), agent.id}, {QStringLiteral("name"), agent.name},
            {QStringLiteral("description"), agent.description}, {QStringLiteral("departmentId"), agent.departmentId},
            {QStringLiteral("isHandler"), agent.isHandler}};
}

QJsonObject departmentSummary(const Department& department)
{
    QJsonArray agents;
    for (const Agent& agent : department.agents)
        agents.append(agentSummary(agent));
    return {{QStringLiteral("id"), department.id}, {QStringLiteral("name"), department.name}, {QStringLiteral("agents"), agents}};
}

QJsonObject sessionSummary(const RoutineExecution& thread)
{
    return {{QStringLiteral("id"), thread.persistedId()},
            {QStringLiteral("agentId"), thread.agent().id},
            {QStringLiteral("agentName"), thread.agent().name},
            {QStringLiteral("status"), thread.statusText()},
            {QStringLiteral("messageCount"), thread.messageCount()},
            {QStringLiteral("isManual"), !thread.routine() && !thread.isChainSpawned()}};
}

QJsonObject contentBlock(const MessageContent& block)
{
    if (const auto* text = block.as<TextContent>())
        return {{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text->text}};
    if (const auto* code = block.as<CodeBlockContent>()) {
        QJsonObject object{{QStringLiteral("type"), QStringLiteral("codeBlock")}, {QStringLiteral("id"), code->id},
                           {QStringLiteral("code"), code->code}};
        if (code->language)
            object.insert(QStringLiteral("language"), *code->language);
        return object;
    }
    if (const auto* call = block.as<ToolCallContent>()) {
        QJsonObject object{{QStringLiteral("type"), QStringLiteral("toolCall")}, {QStringLiteral("id"), call->id},
                           {QStringLiteral("name"), call->toolName}, {QStringLiteral("status"), rawValue(call->status)}};
        if (call->toolInput)
            object.insert(QStringLiteral("input"), *call->toolInput);
        return object;
    }
    if (const auto* result = block.as<ToolResultContent>())
        return {{QStringLiteral("type"), QStringLiteral("toolResult")}, {QStringLiteral("id"), result->id},
                {QStringLiteral("toolCallId"), result->toolCallId}, {QStringLiteral("content"), result->output.value_or(QString())},
                {QStringLiteral("isError"), result->isError}};
    const auto* image = block.as<ImageContent>();
    return {{QStringLiteral("type"), QStringLiteral("image")}, {QStringLiteral("id"), image->id},
            {QStringLiteral("url"), image->url.toString()}};
}

QJsonArray contentBlocks(const QList<MessageContent>& blocks)
{
    QJsonArray array;
    for (const MessageContent& block : blocks)
        array.append(contentBlock(block));
    return array;
}

QJsonObject fileTree(const QString& path, int depthLimit)
{
    int budget = kMaxTreeEntries;
    return treeNode(QFileInfo(path), 0, depthLimit, budget);
}

} // namespace velmo::RelayPayloads
