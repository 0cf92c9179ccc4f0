#include "content/HookAnalysisResult.h"

#include "core/NumberText.h"
#include "core/StrictJsonReader.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velmo {

namespace {

void put(QJsonObject& object, const char* key, const std::optional<QString>& value)
{
    if (value)
        object.insert(QLatin1String(key), *value);
}

QJsonObject encodePost(const AnalyzedPost& p)
{
    QJsonObject o;
    put(o, "url", p.url);
    put(o, "caption", p.caption);
    put(o, "authorUsername", p.authorUsername);
    put(o, "mediaUrl", p.mediaUrl);
    put(o, "likesCount", p.likesCount);
    put(o, "commentsCount", p.commentsCount);
    put(o, "platform", p.platform);
    if (p.isVideo)
        o.insert(QLatin1String("isVideo"), *p.isVideo);
    put(o, "videoDuration", p.videoDuration);
    put(o, "mediaType", p.mediaType);
    return o;
}

QJsonObject encodeProfile(const AuthorProfile& a)
{
    QJsonObject o{{QLatin1String("username"), a.username}, {QLatin1String("isVerified"), a.isVerified}};
    put(o, "fullName", a.fullName);
    put(o, "bio", a.bio);
    put(o, "followersCount", a.followersCount);
    put(o, "followingCount", a.followingCount);
    put(o, "postsCount", a.postsCount);
    put(o, "profilePicUrl", a.profilePicUrl);
    return o;
}

QJsonObject encodeScore(const HookScore& s)
{
    const HookDimensions& d = s.dimensions;
    return QJsonObject{
        {QLatin1String("overall"), s.overall},
        {QLatin1String("dimensions"),
            QJsonObject{{QLatin1String("curiosity"), d.curiosity}, {QLatin1String("emotion"), d.emotion},
                {QLatin1String("specificity"), d.specificity}, {QLatin1String("relatability"), d.relatability},
                {QLatin1String("platformFit"), d.platformFit}}},
        {QLatin1String("strengths"), QJsonArray::fromStringList(s.strengths)},
        {QLatin1String("weaknesses"), QJsonArray::fromStringList(s.weaknesses)},
        {QLatin1String("suggestions"), QJsonArray::fromStringList(s.suggestions)},
    };
}

QJsonObject encodeFormula(const HookFormula& f)
{
    QJsonObject o{{QLatin1String("hookType"), f.hookType}, {QLatin1String("template"), f.templateText}};
    put(o, "emotionType", f.emotionType);
    put(o, "pacing", f.pacing);
    put(o, "pattern", f.pattern);
    return o;
}

AnalyzedPost readPost(StrictJsonReader& r)
{
    AnalyzedPost p;
    p.url = r.optionalString("url");
    p.caption = r.optionalString("caption");
    p.authorUsername = r.optionalString("authorUsername");
    p.mediaUrl = r.optionalString("mediaUrl");
    p.likesCount = r.optionalString("likesCount");
    p.commentsCount = r.optionalString("commentsCount");
    p.platform = r.optionalString("platform");
    p.isVideo = r.optionalBool("isVideo");
    p.videoDuration = r.optionalString("videoDuration");
    p.mediaType = r.optionalString("mediaType");
    return p;
}

AuthorProfile readProfile(StrictJsonReader& r)
{
    AuthorProfile a;
    a.username = r.requiredString("username").value_or(QString());
    a.fullName = r.optionalString("fullName");
    a.bio = r.optionalString("bio");
    a.followersCount = r.optionalString("followersCount");
    a.followingCount = r.optionalString("followingCount");
    a.postsCount = r.optionalString("postsCount");
    a.isVerified = r.requiredBool("isVerified").value_or(false);
    a.profilePicUrl = r.optionalString("profilePicUrl");
    return a;
}

HookScore readScore(StrictJsonReader& r)
{
    HookScore s;
    s.overall = r.requiredNumber("overall").value_or(0);
    if (auto dims = r.requiredObject("dimensions")) {
        StrictJsonReader d(*dims, r.pathOf("dimensions"));
        s.dimensions = {d.requiredNumber("curiosity").value_or(0), d.requiredNumber("emotion").value_or(0),
            d.requiredNumber("specificity").value_or(0), d.requiredNumber("relatability").value_or(0),
            d.requiredNumber("platformFit").value_or(0)};
        if (d.failed())
            r.fail(d.error());
    }
    s.strengths = r.requiredStringArray("strengths").value_or(QStringList());
    s.weaknesses = r.requiredStringArray("weaknesses").value_or(QStringList());
    s.suggestions = r.requiredStringArray("suggestions").value_or(QStringList());
    return s;
}

HookFormula readFormula(StrictJsonReader& r)
{
    HookFormula f;
    f.hookType = r.requiredString("hookType").value_or(QString());
    f.emotionType = r.optionalString("emotionType");
    f.pacing = r.optionalString("pacing");
    f.pattern = r.optionalString("pattern");
    f.templateText = r.requiredString("template").value_or(QString());
    return f;
}

// Reads a nested object with `read`; a failure inside fails the outer reader.
template <typename T, typename Read>
std::optional<T> nested(StrictJsonReader& outer, const char* key, bool required, Read read)
{
    const auto object = required ? outer.requiredObject(key) : outer.optionalObject(key);
    if (!object)
        return std::nullopt;
    StrictJsonReader inner(*object, outer.pathOf(key));
    T value = read(inner);
    if (inner.failed()) {
        outer.fail(inner.error());
        return std::nullopt;
    }
    return value;
}

} // namespace

QJsonObject encodeHookAnalysisResult(const HookAnalysisResult& result)
{
    QJsonObject o{{QLatin1String("post"), encodePost(result.post)}, {QLatin1String("score"), encodeScore(result.score)},
        {QLatin1String("formula"), encodeFormula(result.formula)}};
    if (result.authorProfile)
        o.insert(QLatin1String("authorProfile"), encodeProfile(*result.authorProfile));
    return o;
}

std::optional<HookAnalysisResult> decodeHookAnalysisResult(const QJsonObject& object)
{
    StrictJsonReader r(object, QString());
    HookAnalysisResult result;
    auto post = nested<AnalyzedPost>(r, "post", true, readPost);
    result.authorProfile = nested<AuthorProfile>(r, "authorProfile", false, readProfile);
    auto score = nested<HookScore>(r, "score", true, readScore);
    auto formula = nested<HookFormula>(r, "formula", true, readFormula);
    if (r.failed() || !post || !score || !formula)
        return std::nullopt;
    result.post = *post;
    result.score = *score;
    result.formula = *formula;
    return result;
}

std::optional<HookAnalysisResult> decodeHookAnalysisResult(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    return decodeHookAnalysisResult(document.object());
}

QString formatScore(double value, int decimals)
{
    return fixedPointText(value, decimals);
}

} // namespace velmo
