#include "content/AnalysisPanelModel.h"

#include "content/ContentLibraryViewModel.h"
#include "content/ScoreStyle.h"
#include "core/Log.h"
#include "core/NotificationHub.h"
#include "persistence/SavedHookFormula.h"

namespace velmo {

namespace {
const QStringList kTabRoles{QStringLiteral("title"), QStringLiteral("subtitle"), QStringLiteral("active")};
const QStringList kSimilarRoles{QStringLiteral("scoreText"), QStringLiteral("scoreColor"), QStringLiteral("hookType"),
    QStringLiteral("caption"), QStringLiteral("hasCaption"), QStringLiteral("authorText"), QStringLiteral("hasAuthor")};

QString text(const std::optional<QString>& value)
{
    return value.value_or(QString());
}

QVariantMap chip(const QString& label, const QString& value)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}
} // namespace

AnalysisPanelModel::AnalysisPanelModel(AnalysisTabStore* store, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_tabs(new RecordRowModel(kTabRoles, this))
    , m_similar(new RecordRowModel(kSimilarRoles, this))
{
}

void AnalysisPanelModel::rebuild()
{
    const AnalysisTab* active = m_store ? m_store->activeTab() : nullptr;
    m_activeId = active ? active->id : QUuid();
    QList<RecordRow> rows;
    if (m_store) {
        for (const AnalysisTab& tab : m_store->tabs()) {
            const std::optional<QString> subtitle = tab.provenance.displayText();
            rows.append({tab.id.toString(QUuid::WithoutBraces),
                {tab.title(), subtitle.value_or(QString()), tab.id == m_activeId}});
        }
    }
    m_tabs->setRows(std::move(rows));
    QList<RecordRow> similar;
    if (active) {
        m_header = headerOf(active->result);
        m_score = scoreOf(active->result.score);
        m_formula = formulaOf(active->result);
        for (const auto& f : active->result.similarFormulas) {
            similar.append({f->id(),
                {formatScore(f->hookScore()), toneColor(similarFormulaTone(f->hookScore())), f->hookType(),
                    text(f->postCaption()), f->postCaption().has_value(),
                    QStringLiteral("@") + text(f->authorUsername()), f->authorUsername().has_value()}});
        }
    } else {
        m_header.clear();
        m_score.clear();
        m_formula.clear();
    }
    m_similar->setRows(std::move(similar));
    ++m_revision;
    setSaveFailed(false);
    emit contentChanged();
}

void AnalysisPanelModel::selectTab(const QString& id)
{
    if (m_store && m_store->select(QUuid(id)))
        rebuild();
}

void AnalysisPanelModel::closeTab(const QString& id)
{
    if (!m_store)
        return;
    m_store->close(QUuid(id));
    if (m_store->tabs().isEmpty()) {
        rebuild();
        emit closeRequested();
        return;
    }
    rebuild();
}

void AnalysisPanelModel::saveFormula()
{
    if (!m_store || m_activeId.isNull() || !m_saver)
        return;
    for (const AnalysisTab& tab : m_store->tabs()) {
        if (tab.id != m_activeId)
            continue;
        if (const auto failure = m_saver(tab.result)) {
            logWarning(general) << QStringLiteral("panels: failed to save formula to library: ") + failure->description();
            setSaveFailed(true);
        }
        return;
    }
}

void AnalysisPanelModel::viewInLibrary()
{
    NotificationHub::shared().post(QStringLiteral("openContentLibrary"));
}

void AnalysisPanelModel::setSaveFailed(bool failed)
{
    if (m_saveFailed == failed)
        return;
    m_saveFailed = failed;
    emit saveFailedChanged();
}

QVariantMap AnalysisPanelModel::headerOf(const HookAnalysisResult& result)
{
    const AnalyzedPost& post = result.post;
    const std::optional<AuthorProfile>& profile = result.authorProfile;
    const bool social = post.platform && post.platform->toLower() == QLatin1String("instagram");
    const QString author = text(post.authorUsername);
    const QString media = text(post.mediaType);
    const bool mediaBadge = social && post.mediaType && media != QLatin1String("photo");
    return {
        {QStringLiteral("hasAuthor"), !author.isEmpty()},
        {QStringLiteral("nameText"), social ? QStringLiteral("@") + author : author},
        {QStringLiteral("avatarUrl"), profile ? text(profile->profilePicUrl) : QString()},
        {QStringLiteral("avatarLetter"), author.left(1).toUpper()},
        {QStringLiteral("isVerified"), profile && profile->isVerified},
        {QStringLiteral("followersText"),
            profile && profile->followersCount ? *profile->followersCount + QStringLiteral(" followers") : QString()},
        {QStringLiteral("isSocial"), social},
        {QStringLiteral("mediaBadge"), mediaBadge ? capitalizedWords(media) : QString()},
        {QStringLiteral("mediaIcon"), media == QLatin1String("reel") ? QStringLiteral("film") : QStringLiteral("video.fill")},
        {QStringLiteral("caption"), text(post.caption)},
        {QStringLiteral("likes"), social ? text(post.likesCount) : QString()},
        {QStringLiteral("hasLikes"), social && post.likesCount.has_value()},
        {QStringLiteral("comments"), social ? text(post.commentsCount) : QString()},
        {QStringLiteral("hasComments"), social && post.commentsCount.has_value()},
        {QStringLiteral("duration"), text(post.videoDuration)},
        {QStringLiteral("hasDuration"), social && post.isVideo.value_or(false) && post.videoDuration.has_value()},
    };
}

QVariantMap AnalysisPanelModel::scoreOf(const HookScore& score)
{
    const auto bar = [](const QString& label, double value) {
        return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
    };
    const HookDimensions& d = score.dimensions;
    return {{QStringLiteral("overall"), score.overall},
        {QStringLiteral("bars"),
            QVariantList{bar(QStringLiteral("Curiosity"), d.curiosity), bar(QStringLiteral("Emotion"), d.emotion),
                bar(QStringLiteral("Specificity"), d.specificity), bar(QStringLiteral("Relatability"), d.relatability),
                bar(QStringLiteral("Platform Fit"), d.platformFit)}}};
}

QVariantMap AnalysisPanelModel::formulaOf(const HookAnalysisResult& result)
{
    const HookFormula& f = result.formula;
    QVariantList chips{chip(QStringLiteral("Hook"), f.hookType)};
    if (f.emotionType)
        chips.append(chip(QStringLiteral("Emotion"), *f.emotionType));
    if (f.pacing)
        chips.append(chip(QStringLiteral("Pacing"), *f.pacing));
    if (f.pattern)
        chips.append(chip(QStringLiteral("Pattern"), *f.pattern));
    return {{QStringLiteral("chips"), chips}, {QStringLiteral("template"), f.templateText},
        {QStringLiteral("strengths"), result.score.strengths}, {QStringLiteral("weaknesses"), result.score.weaknesses},
        {QStringLiteral("suggestions"), result.score.suggestions}};
}

} // namespace velmo
