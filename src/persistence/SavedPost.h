#pragma once
// A post kept from the in-app browser, with what the page reported about it.
#include "persistence/StoredProperty.h"

namespace velmo {

class SavedPost : public StoredObject {
    Q_OBJECT
    Q_PROPERTY(QString id READ id NOTIFY changed)
    Q_PROPERTY(QString postUrl READ postUrl NOTIFY changed)
    Q_PROPERTY(QDateTime savedAt READ savedAt NOTIFY changed)
public:
    static const ModelSchema& modelSchema();
    SavedPost();

    static std::shared_ptr<SavedPost> create(const QString& id, const QString& postUrl, const QString& platform,
                                             const QDateTime& savedAt);

    VELMO_TEXT(id, setId, "id")
    VELMO_TEXT(postUrl, setPostUrl, "postUrl")
    VELMO_OPTIONAL_TEXT(caption, setCaption, "caption")
    VELMO_OPTIONAL_TEXT(authorUsername, setAuthorUsername, "authorUsername")
    VELMO_OPTIONAL_TEXT(mediaUrl, setMediaUrl, "mediaUrl")
    VELMO_TEXT(platform, setPlatform, "platform")
    VELMO_DATE(savedAt, setSavedAt, "savedAt")
    VELMO_OPTIONAL_TEXT(notes, setNotes, "notes")
    VELMO_OPTIONAL_BYTES(tagsData, setTagsData, "tagsData")
    VELMO_OPTIONAL_TEXT(likesCount, setLikesCount, "likesCount")
    VELMO_OPTIONAL_TEXT(commentsCount, setCommentsCount, "commentsCount")
    VELMO_OPTIONAL_BOOL(isVideo, setIsVideo, "isVideo")
    VELMO_OPTIONAL_TEXT(mediaType, setMediaType, "mediaType")
    VELMO_OPTIONAL_TEXT(authorProfilePicUrl, setAuthorProfilePicUrl, "authorProfilePicUrl")
};

} // namespace velmo
