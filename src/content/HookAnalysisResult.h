#pragma once
// One analysis of a social post's opening hook: the post, its author, the
// score with its five dimensions and lists, and the reusable formula. The JSON
// form is the one the bridge command and the stored analysis tabs carry.
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace velmo {

class SavedHookFormula;

struct AnalyzedPost {
    std::optional<QString> url;
    std::optional<QString> caption;
    std::optional<QString> authorUsername;
    std::optional<QString> mediaUrl;
    std::optional<QString> likesCount;
    std::optional<QString> commentsCount;
    std::optional<QString> platform;
    std::optional<bool> isVideo;
    std::optional<QString> videoDuration;
    std::optional<QString> mediaType;
};

struct AuthorProfile {
    QString username;
    std::optional<QString> fullName;
    std::optional<QString> bio;
    std::optional<QString> followersCount;
    std::optional<QString> followingCount;
    std::optional<QString> postsCount;
    bool isVerified = false;
    std::optional<QString> profilePicUrl;
};

struct HookDimensions {
    double curiosity = 0;
    double emotion = 0;
    double specificity = 0;
    double relatability = 0;
    double platformFit = 0;
};

struct HookScore {
    double overall = 0;
    HookDimensions dimensions;
    QStringList strengths;
    QStringList weaknesses;
    QStringList suggestions;
};

struct HookFormula {
    QString hookType;
    std::optional<QString> emotionType;
    std::optional<QString> pacing;
    std::optional<QString> pattern;
    QString templateText; // "template" in JSON
};

struct HookAnalysisResult {
    AnalyzedPost post;
    std::optional<AuthorProfile> authorProfile;
    HookScore score;
    HookFormula formula;
    // Stored formulas of the same hook type; never written to or read from JSON.
    QList<std::shared_ptr<SavedHookFormula>> similarFormulas;
};

QJsonObject encodeHookAnalysisResult(const HookAnalysisResult& result);
// Strict: a required key missing or null, or any key of the wrong JSON type,
// fails the whole result. The decoded result has no similar formulas.
std::optional<HookAnalysisResult> decodeHookAnalysisResult(const QJsonObject& object);
std::optional<HookAnalysisResult> decodeHookAnalysisResult(const QByteArray& json);

// One decimal ("7.5") with a full stop, whatever the process locale is.
QString formatScore(double value, int decimals = 1);

} // namespace velmo
