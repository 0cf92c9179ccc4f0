#include "onboarding/TemplateChooserModel.h"

#include "onboarding/TemplateCardText.h"
#include "onboarding/WaitlistRequest.h"

#include <QNetworkAccessManager>
#include <QVariantMap>

namespace velmo {

TemplateChooserModel::TemplateChooserModel(QObject* parent)
    : QObject(parent)
    , m_cards(new TemplateCardListModel(this))
    , m_departments(new DepartmentPreviewListModel(this))
    , m_waitlistEndpoint(WaitlistRequest::defaultEndpoint())
    , m_waitlistTimeoutMs(WaitlistRequest::kTimeoutMs)
{
}

void TemplateChooserModel::setTemplates(const QList<TemplateManifest>& templates)
{
    const Page before = page();
    m_templates = templates;
    m_cards->setManifests(templates);
    emit templatesChanged();
    refreshDetail();
    if (page() != before)
        emit pageChanged();
}

std::optional<TemplateManifest> TemplateChooserModel::manifest(const QString& templateId) const
{
    if (const TemplateManifest* found = find(templateId))
        return *found;
    return std::nullopt;
}

void TemplateChooserModel::setShowGalleryByDefault(bool show)
{
    if (show == m_showGalleryByDefault)
        return;
    m_showGalleryByDefault = show;
    emit pageChanged();
}

TemplateChooserModel::Page TemplateChooserModel::page() const
{
    // A detail id that names no template is passed over.
    if (detail())
        return Page::detail;
    if (!m_showingGallery && !m_showGalleryByDefault)
        return Page::recommended;
    return Page::gallery;
}

QString TemplateChooserModel::pageName() const
{
    switch (page()) {
    case Page::detail: return QStringLiteral("detail");
    case Page::gallery: return QStringLiteral("gallery");
    case Page::recommended: break;
    }
    return QStringLiteral("recommended");
}

int TemplateChooserModel::galleryRowCount() const
{
    return templateGalleryRowCount(m_templates.size());
}

QString TemplateChooserModel::recommendedId() const
{
    const TemplateManifest* manifest = recommended();
    return manifest ? manifest->id : QString();
}

QString TemplateChooserModel::recommendedName() const
{
    const TemplateManifest* manifest = recommended();
    return manifest ? manifest->name : QString();
}

QString TemplateChooserModel::recommendedDescription() const
{
    const TemplateManifest* manifest = recommended();
    return manifest ? manifest->description : QString();
}

QString TemplateChooserModel::recommendedIcon() const
{
    const TemplateManifest* manifest = recommended();
    return manifest ? manifest->icon : QString();
}

QColor TemplateChooserModel::recommendedAccent() const
{
    const TemplateManifest* manifest = recommended();
    return templateAccentColor(manifest ? *manifest : TemplateManifest{});
}

QString TemplateChooserModel::recommendedCountsLine() const
{
    const TemplateManifest* manifest = recommended();
    return manifest ? velmo::recommendedCountsLine(*manifest) : QString();
}

QString TemplateChooserModel::detailId() const
{
    const TemplateManifest* manifest = detail();
    return manifest ? manifest->id : QString();
}

QString TemplateChooserModel::detailName() const
{
    const TemplateManifest* manifest = detail();
    return manifest ? manifest->name : QString();
}

QString TemplateChooserModel::detailAuthorLine() const
{
    const TemplateManifest* manifest = detail();
    return manifest ? templateAuthorLine(*manifest) : QString();
}

QString TemplateChooserModel::detailDescription() const
{
    const TemplateManifest* manifest = detail();
    return manifest ? manifest->description : QString();
}

QString TemplateChooserModel::detailIcon() const
{
    const TemplateManifest* manifest = detail();
    return manifest ? manifest->icon : QString();
}

QStringList TemplateChooserModel::detailTags() const
{
    const TemplateManifest* manifest = detail();
    return manifest ? manifest->tags.value_or(QStringList()) : QStringList();
}

QVariantList TemplateChooserModel::detailCountCells() const
{
    QVariantList cells;
    if (const TemplateManifest* manifest = detail()) {
        for (const TemplateCountCell& cell : templateCountCells(*manifest))
            cells.append(QVariantMap{{QStringLiteral("label"), cell.label}, {QStringLiteral("count"), cell.count}});
    }
    return cells;
}

void TemplateChooserModel::browseAll()
{
    if (m_showingGallery)
        return;
    const Page before = page();
    m_showingGallery = true;
    if (page() != before)
        emit pageChanged();
}

void TemplateChooserModel::closeGallery()
{
    if (!m_showingGallery)
        return;
    const Page before = page();
    m_showingGallery = false;
    if (page() != before)
        emit pageChanged();
}

void TemplateChooserModel::showDetail(const QString& templateId)
{
    setDetailId(templateId);
}

void TemplateChooserModel::closeDetail()
{
    setDetailId(QString());
}

void TemplateChooserModel::tapCard(const QString& templateId)
{
    const TemplateManifest* manifest = find(templateId);
    if (!manifest)
        return;
    if (manifest->comingSoon)
        openWaitlist(*manifest);
    else
        showDetail(templateId);
}

void TemplateChooserModel::chooseRecommended()
{
    if (const TemplateManifest* manifest = recommended())
        emit templateChosen(manifest->id);
}

void TemplateChooserModel::chooseDetailTemplate()
{
    if (const TemplateManifest* manifest = detail())
        emit templateChosen(manifest->id);
}

void TemplateChooserModel::closeWaitlist()
{
    if (!m_waitlist)
        return;
    // A request under way finishes on its own; the closed sheet hears nothing of it.
    m_waitlist->deleteLater();
    m_waitlist = nullptr;
    emit waitlistChanged();
}

const TemplateManifest* TemplateChooserModel::find(const QString& templateId) const
{
    if (templateId.isEmpty())
        return nullptr;
    for (const TemplateManifest& manifest : m_templates) {
        if (manifest.id == templateId)
            return &manifest;
    }
    return nullptr;
}

const TemplateManifest* TemplateChooserModel::recommended() const
{
    const auto index = recommendedTemplateIndex(m_templates);
    return index ? &m_templates.at(*index) : nullptr;
}

const TemplateManifest* TemplateChooserModel::detail() const
{
    return find(m_selectedDetailId);
}

void TemplateChooserModel::setDetailId(const QString& templateId)
{
    if (templateId == m_selectedDetailId)
        return;
    const Page before = page();
    m_selectedDetailId = templateId;
    refreshDetail();
    if (page() != before)
        emit pageChanged();
}

void TemplateChooserModel::refreshDetail()
{
    const TemplateManifest* manifest = detail();
    m_departments->setDepartments(manifest ? manifest->departments.value_or(QList<DepartmentPreview>())
                                           : QList<DepartmentPreview>());
    emit detailChanged();
}

void TemplateChooserModel::openWaitlist(const TemplateManifest& manifest)
{
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    if (m_waitlist)
        m_waitlist->deleteLater();
    m_waitlist = new WaitlistSheetModel(manifest.name, m_network, m_waitlistEndpoint, m_waitlistTimeoutMs, this);
    connect(m_waitlist, &WaitlistSheetModel::closeRequested, this, &TemplateChooserModel::closeWaitlist);
    emit waitlistChanged();
}

} // namespace velmo
