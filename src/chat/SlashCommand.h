#pragma once
// One entry of the slash-command list offered when the input starts with "/".
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace velmo {

// In list order; the raw value is the label shown above a category's rows.
enum class SlashCommandCategory { builtin, provider, routine };
QString rawValue(SlashCommandCategory category);
// Exact match of a raw value ("Commands", "Skills", "Routine").
std::optional<SlashCommandCategory> slashCommandCategoryFromRaw(const QString& raw);
const QList<SlashCommandCategory>& allSlashCommandCategories();

struct SlashCommand {
    QString id;          // "builtin-", "skill-" or "routine-" plus its key
    QString name;        // what follows the "/"
    QString description; // may be empty
    SlashCommandCategory category = SlashCommandCategory::builtin;

    QJsonObject toJson() const;
    static std::optional<SlashCommand> fromJson(const QJsonObject& json);
    friend bool operator==(const SlashCommand&, const SlashCommand&) = default;
};

} // namespace velmo
