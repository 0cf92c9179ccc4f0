#include "chat/SlashCommand.h"

namespace velmo {

QString rawValue(SlashCommandCategory category)
{
    switch (category) {
    case SlashCommandCategory::builtin: return QStringLiteral("Commands");
    case SlashCommandCategory::provider: return QStringLiteral("Skills");
    case SlashCommandCategory::routine: return QStringLiteral("Routine");
    }
    return {};
}

std::optional<SlashCommandCategory> slashCommandCategoryFromRaw(const QString& raw)
{
    for (SlashCommandCategory category : allSlashCommandCategories()) {
        if (rawValue(category) == raw)
            return category;
    }
    return std::nullopt;
}

const QList<SlashCommandCategory>& allSlashCommandCategories()
{
    static const QList<SlashCommandCategory> all{SlashCommandCategory::builtin, SlashCommandCategory::provider,
                                                 SlashCommandCategory::routine};
    return all;
}

QJsonObject SlashCommand::toJson() const
{
    return {{"id", id}, {"name", name}, {"description", description}, {"category", rawValue(category)}};
}

std::optional<SlashCommand> SlashCommand::fromJson(const QJsonObject& json)
{
    const auto category = slashCommandCategoryFromRaw(json.value("category").toString());
    if (!category || !json.value("id").isString() || !json.value("name").isString())
        return std::nullopt;
    return SlashCommand{json.value("id").toString(), json.value("name").toString(),
                        json.value("description").toString(), *category};
}

} // namespace velmo
