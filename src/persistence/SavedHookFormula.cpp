#include "persistence/SavedHookFormula.h"

#include "persistence/ModelContext.h"
#include "persistence/SavedCollection.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velmo {

namespace {

ModelField textField(const char* name, bool optional = false)
{
    return {.name = QLatin1String(name), .type = FieldType::text, .optional = optional};
}

ModelField realField(const char* name)
{
    return {.name = QLatin1String(name), .type = FieldType::real};
}

ModelField optionalBytesField(const char* name)
{
    return {.name = QLatin1String(name), .type = FieldType::bytes, .optional = true};
}

} // namespace

const ModelSchema& SavedHookFormula::modelSchema()
{
    static const ModelSchema schema{
        QStringLiteral("SavedHookFormula"),
        {
            {.name = QStringLiteral("id"), .type = FieldType::text, .unique = true},
            textField("postUrl"), textField("postCaption", true), textField("authorUsername", true), textField("authorProfileUrl", true),
            textField("authorProfilePicUrl", true), textField("platform", true), textField("mediaType", true), textField("mediaUrl", true),
            {.name = QStringLiteral("hookScore"), .type = FieldType::real, .indexed = true}, realField("curiosityScore"), realField("emotionScore"), realField("specificityScore"),
            realField("relatabilityScore"), realField("platformFitScore"),
            {.name = QStringLiteral("hookType"), .type = FieldType::text, .indexed = true},
            textField("emotionType", true), textField("pacing", true), textField("pattern", true), textField("formulaTemplate"),
            optionalBytesField("strengthsData"), optionalBytesField("weaknessesData"), optionalBytesField("tagsData"),
            textField("notes", true),
            {.name = QStringLiteral("collectionId"), .type = FieldType::text, .optional = true, .indexed = true},
            {.name = QStringLiteral("savedAt"), .type = FieldType::date, .indexed = true},
            {.name = QStringLiteral("lastAccessedAt"), .type = FieldType::date, .optional = true},
            {.name = QStringLiteral("collection"), .type = FieldType::reference, .optional = true,
             .targetClass = QStringLiteral("SavedCollection"), .onDelete = DeleteRule::nullify},
        },
        [] { return std::make_shared<SavedHookFormula>(); }};
    return schema;
}

SavedHookFormula::SavedHookFormula() : StoredObject(modelSchema()) {}

std::shared_ptr<SavedHookFormula> SavedHookFormula::create(const QString& id, const QString& postUrl, double hookScore,
                                                           const QString& formulaTemplate, const QDateTime& savedAt)
{
    auto formula = std::make_shared<SavedHookFormula>();
    formula->setId(id);
    formula->setPostUrl(postUrl);
    formula->setHookScore(hookScore);
    formula->setFormulaTemplate(formulaTemplate);
    formula->setSavedAt(savedAt);
    for (const char* score : {"curiosityScore", "emotionScore", "specificityScore", "relatabilityScore", "platformFitScore"})
        formula->setValue(QLatin1String(score), 0.0);
    formula->setHookType(QStringLiteral(""));
    return formula;
}

QByteArray encodeStringArray(const QStringList& list)
{
    return QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact);
}

QStringList decodeStringArray(const std::optional<QByteArray>& data)
{
    if (!data)
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};
    QStringList list;
    for (const QJsonValue& item : document.array()) {
        if (!item.isString())
            return {};
        list.append(item.toString());
    }
    return list;
}

QStringList SavedHookFormula::strengths() const { return decodeStringArray(strengthsData()); }
void SavedHookFormula::setStrengths(const QStringList& list) { setStrengthsData(encodeStringArray(list)); }
QStringList SavedHookFormula::weaknesses() const { return decodeStringArray(weaknessesData()); }
void SavedHookFormula::setWeaknesses(const QStringList& list) { setWeaknessesData(encodeStringArray(list)); }
QStringList SavedHookFormula::tags() const { return decodeStringArray(tagsData()); }
void SavedHookFormula::setTags(const QStringList& list) { setTagsData(encodeStringArray(list)); }

std::shared_ptr<SavedCollection> SavedHookFormula::collection() const
{
    const auto reference = collectionReference();
    if (!reference || !context())
        return nullptr;
    auto result = context()->fetchFirst<SavedCollection>(Predicate::equals(QStringLiteral("id"), *reference));
    return result ? result.value() : nullptr;
}

void SavedHookFormula::setCollection(const std::shared_ptr<SavedCollection>& collection)
{
    setValue(QStringLiteral("collection"), collection ? QVariant(collection->id()) : QVariant());
}

} // namespace velmo
