#include "persistence/PersistedAnalysisTab.h"

namespace velmo {

const ModelSchema& PersistedAnalysisTab::modelSchema()
{
    static const ModelSchema schema{
        QStringLiteral("PersistedAnalysisTab"),
        {
            {.name = QStringLiteral("id"), .type = FieldType::uuid, .unique = true},
            {.name = QStringLiteral("resultJSON"), .type = FieldType::bytes},
            {.name = QStringLiteral("projectName"), .type = FieldType::text, .optional = true, .indexed = true},
            {.name = QStringLiteral("agentId"), .type = FieldType::text, .optional = true},
            {.name = QStringLiteral("agentName"), .type = FieldType::text, .optional = true},
            {.name = QStringLiteral("threadId"), .type = FieldType::text, .optional = true},
            {.name = QStringLiteral("createdAt"), .type = FieldType::date},
            // Tabs belong to a project folder; the name above is kept for display.
            {.name = QStringLiteral("projectPath"), .type = FieldType::text, .optional = true, .indexed = true},
        },
        [] { return std::make_shared<PersistedAnalysisTab>(); }};
    return schema;
}

PersistedAnalysisTab::PersistedAnalysisTab() : StoredObject(modelSchema()) {}

std::shared_ptr<PersistedAnalysisTab> PersistedAnalysisTab::create(const QUuid& id, const QByteArray& resultJSON,
                                                                   const std::optional<QString>& projectName,
                                                                   const std::optional<QString>& agentId,
                                                                   const std::optional<QString>& agentName,
                                                                   const std::optional<QString>& threadId,
                                                                   const QDateTime& createdAt)
{
    auto tab = std::make_shared<PersistedAnalysisTab>();
    tab->setId(id);
    tab->setResultJSON(resultJSON);
    tab->setProjectName(projectName);
    tab->setAgentId(agentId);
    tab->setAgentName(agentName);
    tab->setThreadId(threadId);
    tab->setCreatedAt(createdAt);
    return tab;
}

} // namespace velmo
