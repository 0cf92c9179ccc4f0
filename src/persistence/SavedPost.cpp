#include "persistence/SavedPost.h"

namespace velmo {

const ModelSchema& SavedPost::modelSchema()
{
    auto optionalText = [](const char* name) {
        return ModelField{.name = QLatin1String(name), .type = FieldType::text, .optional = true};
    };
    static const ModelSchema schema{
        QStringLiteral("SavedPost"),
        {
            {.name = QStringLiteral("id"), .type = FieldType::text, .unique = true},
            {.name = QStringLiteral("postUrl"), .type = FieldType::text},
            optionalText("caption"), optionalText("authorUsername"), optionalText("mediaUrl"),
            {.name = QStringLiteral("platform"), .type = FieldType::text},
            {.name = QStringLiteral("savedAt"), .type = FieldType::date},
            optionalText("notes"),
            {.name = QStringLiteral("tagsData"), .type = FieldType::bytes, .optional = true},
            optionalText("likesCount"), optionalText("commentsCount"),
            {.name = QStringLiteral("isVideo"), .type = FieldType::boolean, .optional = true},
            optionalText("mediaType"), optionalText("authorProfilePicUrl"),
        },
        [] { return std::make_shared<SavedPost>(); }};
    return schema;
}

SavedPost::SavedPost() : StoredObject(modelSchema()) {}

std::shared_ptr<SavedPost> SavedPost::create(const QString& id, const QString& postUrl, const QString& platform,
                                             const QDateTime& savedAt)
{
    auto post = std::make_shared<SavedPost>();
    post->setId(id);
    post->setPostUrl(postUrl);
    post->setPlatform(platform);
    post->setSavedAt(savedAt);
    return post;
}

} // namespace velmo
