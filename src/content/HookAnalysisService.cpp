#include "content/HookAnalysisService.h"

#include "content/HookHeuristics.h"
#include "core/Log.h"
#include "core/RecordId.h"
#include "platform/LoginEnvironment.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

namespace velmo {

namespace {

const QString kPlatform = QStringLiteral("instagram");
const QString kProfileRoot = QStringLiteral("https://www.instagram.com/");

std::optional<QString> textOf(const QVariantMap& data, const char* key)
{
    const QVariant v = data.value(QLatin1String(key));
    return v.typeId() == QMetaType::QString ? std::optional<QString>(v.toString()) : std::nullopt;
}

QStringList stringList(const QJsonValue& value)
{
    QStringList list;
    if (!value.isArray())
        return list;
    for (const QJsonValue& item : value.toArray()) {
        if (!item.isString())
            return {};
        list.append(item.toString());
    }
    return list;
}

std::optional<QString> optionalString(const QJsonObject& o, const char* key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isString() ? std::optional<QString>(v.toString()) : std::nullopt;
}

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

} // namespace

QString logNumber(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n')))
        text += QStringLiteral(".0");
    return text;
}

HookAnalysisService::HookAnalysisService(ContentLibraryService* library, QObject* parent)
    : QObject(parent), m_library(library), m_network(new QNetworkAccessManager(this))
{
}

HookAnalysisService::~HookAnalysisService() = default;

AnalyzedPost HookAnalysisService::buildAnalyzedPost(const QString& url, const QVariantMap& data)
{
    AnalyzedPost post;
    post.url = url;
    post.caption = textOf(data, "caption");
    post.authorUsername = textOf(data, "author");
    post.mediaUrl = textOf(data, "mediaUrl");
    post.likesCount = textOf(data, "likesCount");
    post.commentsCount = textOf(data, "commentsCount");
    const QVariant isVideo = data.value(QStringLiteral("isVideo"));
    if (isVideo.typeId() == QMetaType::Bool)
        post.isVideo = isVideo.toBool();
    post.videoDuration = textOf(data, "videoDuration");
    post.mediaType = textOf(data, "mediaType");
    post.platform = kPlatform;
    return post;
}

QString HookAnalysisService::buildAnalysisPrompt(const AnalyzedPost& post, const std::optional<AuthorProfile>& profile)
{
    QString p = QStringLiteral("Instagram Post Hook Analysis\n\n");
    p += QStringLiteral("Caption/Hook:\n\"") + post.caption.value_or(QStringLiteral("(no caption)")) + QStringLiteral("\"\n\n");
    p += QStringLiteral("Author: @") + post.authorUsername.value_or(QStringLiteral("unknown")) + QLatin1Char('\n');
    if (post.likesCount)
        p += QStringLiteral("Likes: ") + *post.likesCount + QLatin1Char('\n');
    if (post.commentsCount)
        p += QStringLiteral("Comments: ") + *post.commentsCount + QLatin1Char('\n');
    if (profile) {
        p += QStringLiteral("\nAuthor Context:\n");
        p += QStringLiteral("- Followers: ") + profile->followersCount.value_or(QStringLiteral("?")) + QLatin1Char('\n');
        p += QStringLiteral("- Posts: ") + profile->postsCount.value_or(QStringLiteral("?")) + QLatin1Char('\n');
        p += QStringLiteral("- Bio: ") + profile->bio.value_or(QString()) + QLatin1Char('\n');
        if (profile->isVerified)
            p += QStringLiteral("- Verified account\n");
    }
    return p;
}

std::optional<HookAnalysisService::Scored> HookAnalysisService::parseBackendReply(const QByteArray& body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject o = document.object();
    const QJsonValue overall = o.value(QLatin1String("score"));
    if (!overall.isDouble())
        return std::nullopt;
    Scored s;
    const double score = overall.toDouble();
    s.score.overall = score;
    const QJsonObject dims = o.value(QLatin1String("dimensions")).toObject();
    const auto dim = [&dims](const char* key, double fallback) {
        const QJsonValue v = dims.value(QLatin1String(key));
        return v.isDouble() ? v.toDouble() : fallback;
    };
    s.score.dimensions = {dim("curiosity", 0.9 * score), dim("emotion", 0.85 * score), dim("specificity", 0.8 * score),
        dim("relatability", 0.9 * score), dim("platformFit", 0.95 * score)};
    s.score.strengths = stringList(o.value(QLatin1String("strengths")));
    s.score.weaknesses = stringList(o.value(QLatin1String("weaknesses")));
    s.score.suggestions = stringList(o.value(QLatin1String("suggestions")));
    s.formula.hookType = optionalString(o, "hookType").value_or(QStringLiteral("pending"));
    s.formula.emotionType = optionalString(o, "emotionType");
    s.formula.pacing = optionalString(o, "pacing");
    s.formula.pattern = optionalString(o, "pattern");
    s.formula.templateText = optionalString(o, "template").value_or(QString());
    return s;
}

HookAnalysisService::Scored HookAnalysisService::heuristicScores(const QString& caption)
{
    const HeuristicScores h = generateHeuristicScores(caption);
    Scored s;
    s.score.overall = h.overall;
    s.score.dimensions = {h.curiosity, h.emotion, h.specificity, h.relatability, h.platformFit};
    s.score.strengths = h.strengths;
    s.score.weaknesses = h.weaknesses;
    s.score.suggestions = {QStringLiteral("Scores are estimated locally — connect the backend for AI-powered analysis.")};
    s.formula.hookType = h.hookType;
    s.formula.emotionType = h.emotionType;
    s.formula.pacing = hookPacing(caption);
    s.formula.templateText = caption;
    return s;
}

bool HookAnalysisService::mayCarryToken(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackHost(url.host()));
}

QCoro::Task<std::optional<HookAnalysisService::Scored>> HookAnalysisService::requestBackendAnalysis(QString prompt,
                                                                                                   QString platform)
{
    const QString base = qEnvironmentVariableIsSet("VELMO_BACKEND_URL") ? qEnvironmentVariable("VELMO_BACKEND_URL")
                                                                       : QStringLiteral("http://127.0.0.1:3001");
    const QString token = LoginEnvironment::secret(QStringLiteral("VELMO_API_TOKEN"));
    if (token.isEmpty()) {
        logInfo(general) << QStringLiteral("analysis: no VELMO_API_TOKEN — skipping backend analysis");
        co_return std::nullopt;
    }
    const QUrl url(base + QStringLiteral("/api/hooks/analyze"), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        co_return std::nullopt;
    if (!mayCarryToken(url)) {
        logWarning(general) << QStringLiteral("analysis: refusing to send token over plain HTTP");
        co_return std::nullopt;
    }
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(m_timeoutMs);
    const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("content"), prompt},
                                              {QStringLiteral("platform"), platform}})
                                .toJson(QJsonDocument::Compact);
    QNetworkReply* reply = m_network->post(request, body);
    auto tooLarge = std::make_shared<bool>(false);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, tooLarge](qint64 received, qint64 total) {
        if (received > kReplyLimit || total > kReplyLimit) {
            *tooLarge = true;
            reply->abort();
        }
    });
    if (!reply->isFinished())
        co_await qCoro(reply, &QNetworkReply::finished);
    reply->deleteLater();
    if (*tooLarge) {
        logWarning(general) << QStringLiteral("analysis: backend call failed: reply larger than 1 MiB");
        co_return std::nullopt;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reply->error() != QNetworkReply::NoError && !status.isValid()) {
        logWarning(general) << QStringLiteral("analysis: backend call failed: ") + reply->errorString();
        co_return std::nullopt;
    }
    if (status.toInt() != 200) {
        logWarning(general) << QStringLiteral("analysis: backend returned non-200");
        co_return std::nullopt;
    }
    co_return parseBackendReply(reply->read(kReplyLimit + 1));
}

QCoro::Task<HookAnalysisService::Scored> HookAnalysisService::scorePost(AnalyzedPost post,
                                                                       std::optional<AuthorProfile> profile)
{
    const QString prompt = buildAnalysisPrompt(post, profile);
    if (auto answer = co_await requestBackendAnalysis(prompt, kPlatform))
        co_return *answer;
    logInfo(general) << QStringLiteral("analysis: backend unavailable, generating heuristic scores");
    const QString caption = post.caption.value_or(QString());
    // The scorer is pure; it runs on a worker so a long caption never holds the UI.
    co_return co_await QtConcurrent::run([caption] { return heuristicScores(caption); });
}

QCoro::Task<HookAnalysisResult> HookAnalysisService::analyzePost(QString url, QVariantMap postData)
{
    HookAnalysisResult result;
    result.post = buildAnalyzedPost(url, postData);
    logInfo(general) << QStringLiteral("analysis: starting analysis for ") + url;
    logDebug(general) << QStringLiteral("analysis: post data — caption: %1, author: %2")
                             .arg(result.post.caption ? result.post.caption->left(80) : QStringLiteral("nil"),
                                 result.post.authorUsername.value_or(QStringLiteral("nil")));
    if (result.post.authorUsername)
        result.authorProfile = AuthorProfile{.username = *result.post.authorUsername};
    const Scored scored = co_await scorePost(result.post, result.authorProfile);
    result.score = scored.score;
    result.formula = scored.formula;
    logInfo(general) << QStringLiteral("analysis: score result — overall: %1, hookType: %2, strengths: %3, weaknesses: %4")
                            .arg(logNumber(result.score.overall), result.formula.hookType)
                            .arg(result.score.strengths.size())
                            .arg(result.score.weaknesses.size());
    if (m_library) {
        auto similar = m_library->fetchSimilarFormulas(result.formula.hookType, 5);
        if (similar)
            result.similarFormulas = similar.value();
    }
    logInfo(general) << QStringLiteral("analysis: complete — score: %1, similar: %2")
                            .arg(logNumber(result.score.overall))
                            .arg(result.similarFormulas.size());
    co_return result;
}

std::optional<QString> HookAnalysisService::authorProfileUrl(const QString& username)
{
    if (username.isEmpty() || username.contains(QLatin1Char('/')) || username.contains(QLatin1Char('?'))
        || username.contains(QLatin1Char('#')) || username == QLatin1String(".") || username == QLatin1String(".."))
        return std::nullopt;
    return kProfileRoot + QString::fromLatin1(QUrl::toPercentEncoding(username));
}

ContentLibraryService::Done HookAnalysisService::saveFormula(const HookAnalysisResult& result)
{
    if (!m_library)
        return StoreFailure{StoreError::saveFailed, QStringLiteral("no content library")};
    const HookScore& s = result.score;
    auto f = SavedHookFormula::create(newRecordIdText(true), result.post.url.value_or(QString()), s.overall,
        result.formula.templateText, QDateTime::currentDateTimeUtc());
    f->setPostCaption(result.post.caption);
    f->setAuthorUsername(result.post.authorUsername);
    if (result.post.authorUsername)
        f->setAuthorProfileUrl(authorProfileUrl(*result.post.authorUsername));
    f->setCuriosityScore(s.dimensions.curiosity);
    f->setEmotionScore(s.dimensions.emotion);
    f->setSpecificityScore(s.dimensions.specificity);
    f->setRelatabilityScore(s.dimensions.relatability);
    f->setPlatformFitScore(s.dimensions.platformFit);
    f->setHookType(result.formula.hookType);
    f->setEmotionType(result.formula.emotionType);
    f->setPacing(result.formula.pacing);
    f->setPattern(result.formula.pattern);
    f->setStrengths(s.strengths);
    f->setWeaknesses(s.weaknesses);
    return m_library->saveFormula(f);
}

} // namespace velmo
