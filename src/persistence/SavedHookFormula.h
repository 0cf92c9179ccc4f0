#pragma once
// A saved hook analysis of a social-media post: scores, the reusable formula,
// strengths and weaknesses, and the user's tags, notes and collection.
#include "persistence/StoredProperty.h"

namespace velmo {

class SavedCollection;

class SavedHookFormula : public StoredObject {
    Q_OBJECT
    Q_PROPERTY(QString id READ id NOTIFY changed)
    Q_PROPERTY(double hookScore READ hookScore WRITE setHookScore NOTIFY changed)
    Q_PROPERTY(QString hookType READ hookType WRITE setHookType NOTIFY changed)
    Q_PROPERTY(QString formulaTemplate READ formulaTemplate WRITE setFormulaTemplate NOTIFY changed)
    Q_PROPERTY(QDateTime savedAt READ savedAt NOTIFY changed)
public:
    static const ModelSchema& modelSchema();
    SavedHookFormula();

    // The five dimension scores start at 0 and hookType at "".
    static std::shared_ptr<SavedHookFormula> create(const QString& id, const QString& postUrl, double hookScore,
                                                    const QString& formulaTemplate, const QDateTime& savedAt);

    VELMO_TEXT(id, setId, "id")
    VELMO_TEXT(postUrl, setPostUrl, "postUrl")
    VELMO_OPTIONAL_TEXT(postCaption, setPostCaption, "postCaption")
    VELMO_OPTIONAL_TEXT(authorUsername, setAuthorUsername, "authorUsername")
    VELMO_OPTIONAL_TEXT(authorProfileUrl, setAuthorProfileUrl, "authorProfileUrl")
    VELMO_OPTIONAL_TEXT(authorProfilePicUrl, setAuthorProfilePicUrl, "authorProfilePicUrl")
    VELMO_OPTIONAL_TEXT(platform, setPlatform, "platform")
    VELMO_OPTIONAL_TEXT(mediaType, setMediaType, "mediaType")
    VELMO_OPTIONAL_TEXT(mediaUrl, setMediaUrl, "mediaUrl")
    VELMO_REAL(hookScore, setHookScore, "hookScore")
    VELMO_REAL(curiosityScore, setCuriosityScore, "curiosityScore")
    VELMO_REAL(emotionScore, setEmotionScore, "emotionScore")
    VELMO_REAL(specificityScore, setSpecificityScore, "specificityScore")
    VELMO_REAL(relatabilityScore, setRelatabilityScore, "relatabilityScore")
    VELMO_REAL(platformFitScore, setPlatformFitScore, "platformFitScore")
    VELMO_TEXT(hookType, setHookType, "hookType")
    VELMO_OPTIONAL_TEXT(emotionType, setEmotionType, "emotionType")
    VELMO_OPTIONAL_TEXT(pacing, setPacing, "pacing")
    VELMO_OPTIONAL_TEXT(pattern, setPattern, "pattern")
    VELMO_TEXT(formulaTemplate, setFormulaTemplate, "formulaTemplate")
    VELMO_OPTIONAL_BYTES(strengthsData, setStrengthsData, "strengthsData")
    VELMO_OPTIONAL_BYTES(weaknessesData, setWeaknessesData, "weaknessesData")
    VELMO_OPTIONAL_BYTES(tagsData, setTagsData, "tagsData")
    VELMO_OPTIONAL_TEXT(notes, setNotes, "notes")
    VELMO_OPTIONAL_TEXT(collectionId, setCollectionId, "collectionId")
    VELMO_DATE(savedAt, setSavedAt, "savedAt")
    VELMO_OPTIONAL_DATE(lastAccessedAt, setLastAccessedAt, "lastAccessedAt")

    // Lists over the JSON array fields: an empty list is stored as "[]"; an
    // absent or undecodable field reads as the empty list.
    QStringList strengths() const;
    void setStrengths(const QStringList& list);
    QStringList weaknesses() const;
    void setWeaknesses(const QStringList& list);
    QStringList tags() const;
    void setTags(const QStringList& list);

    // The collection this formula is filed under (deleting it clears this).
    std::optional<QString> collectionReference() const { return optionalText(QStringLiteral("collection")); }
    std::shared_ptr<SavedCollection> collection() const;
    void setCollection(const std::shared_ptr<SavedCollection>& collection);
};

// The compact JSON array of the strings; the empty list for bytes that are not one.
QByteArray encodeStringArray(const QStringList& list);
QStringList decodeStringArray(const std::optional<QByteArray>& data);

} // namespace velmo
