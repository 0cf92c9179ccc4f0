#pragma once
// The template chooser: which page shows (the recommended template, the
// gallery or one template's detail page), what each page shows, and the
// waitlist sheet of a coming-soon template. It changes no data: a choice is
// announced with `templateChosen` and the owner decides what it means.
#include "onboarding/DepartmentPreviewListModel.h"
#include "onboarding/TemplateCardListModel.h"
#include "onboarding/WaitlistSheetModel.h"
#include "organization/TemplateManifest.h"

#include <QColor>
#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QNetworkAccessManager;

namespace velmo {

class TemplateChooserModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the view's owner")
    Q_PROPERTY(bool showGalleryByDefault READ showGalleryByDefault WRITE setShowGalleryByDefault NOTIFY pageChanged)
    Q_PROPERTY(Page page READ page NOTIFY pageChanged)
    // The page as "recommended", "gallery" or "detail", for the view's switch.
    Q_PROPERTY(QString pageName READ pageName NOTIFY pageChanged)
    Q_PROPERTY(bool galleryHasBack READ galleryHasBack NOTIFY pageChanged)
    Q_PROPERTY(velmo::TemplateCardListModel* cards READ cards CONSTANT)
    Q_PROPERTY(int templateCount READ templateCount NOTIFY templatesChanged)
    Q_PROPERTY(int galleryRowCount READ galleryRowCount NOTIFY templatesChanged)
    Q_PROPERTY(bool canBrowseAll READ canBrowseAll NOTIFY templatesChanged)
    Q_PROPERTY(bool hasRecommended READ hasRecommended NOTIFY templatesChanged)
    Q_PROPERTY(QString recommendedId READ recommendedId NOTIFY templatesChanged)
    Q_PROPERTY(QString recommendedName READ recommendedName NOTIFY templatesChanged)
    Q_PROPERTY(QString recommendedDescription READ recommendedDescription NOTIFY templatesChanged)
    Q_PROPERTY(QString recommendedIcon READ recommendedIcon NOTIFY templatesChanged)
    Q_PROPERTY(QColor recommendedAccent READ recommendedAccent NOTIFY templatesChanged)
    Q_PROPERTY(QString recommendedCountsLine READ recommendedCountsLine NOTIFY templatesChanged)
    Q_PROPERTY(QString detailId READ detailId NOTIFY detailChanged)
    Q_PROPERTY(QString detailName READ detailName NOTIFY detailChanged)
    Q_PROPERTY(QString detailAuthorLine READ detailAuthorLine NOTIFY detailChanged)
    Q_PROPERTY(QString detailDescription READ detailDescription NOTIFY detailChanged)
    Q_PROPERTY(QString detailIcon READ detailIcon NOTIFY detailChanged)
    Q_PROPERTY(QStringList detailTags READ detailTags NOTIFY detailChanged)
    // [{label, count}] for the count row; empty without stats.
    Q_PROPERTY(QVariantList detailCountCells READ detailCountCells NOTIFY detailChanged)
    Q_PROPERTY(velmo::DepartmentPreviewListModel* departments READ departments CONSTANT)
    // The open waitlist sheet, null while none is open.
    Q_PROPERTY(velmo::WaitlistSheetModel* waitlist READ waitlist NOTIFY waitlistChanged)

public:
    enum class Page { recommended, gallery, detail };
    Q_ENUM(Page)

    explicit TemplateChooserModel(QObject* parent = nullptr);

    void setTemplates(const QList<TemplateManifest>& templates);
    const QList<TemplateManifest>& templates() const { return m_templates; }
    std::optional<TemplateManifest> manifest(const QString& templateId) const;
    // Where the waitlist sheets send their addresses, and how long they wait.
    void setWaitlistEndpoint(const QUrl& endpoint) { m_waitlistEndpoint = endpoint; }
    void setWaitlistTimeout(int milliseconds) { m_waitlistTimeoutMs = milliseconds; }

    bool showGalleryByDefault() const { return m_showGalleryByDefault; }
    void setShowGalleryByDefault(bool show);
    Page page() const;
    QString pageName() const;
    bool galleryHasBack() const { return !m_showGalleryByDefault; }
    TemplateCardListModel* cards() const { return m_cards; }
    int templateCount() const { return static_cast<int>(m_templates.size()); }
    int galleryRowCount() const;
    bool canBrowseAll() const { return m_templates.size() >= 2; }
    bool hasRecommended() const { return recommended() != nullptr; }
    QString recommendedId() const;
    QString recommendedName() const;
    QString recommendedDescription() const;
    QString recommendedIcon() const;
    QColor recommendedAccent() const;
    QString recommendedCountsLine() const;
    QString detailId() const;
    QString detailName() const;
    QString detailAuthorLine() const;
    QString detailDescription() const;
    QString detailIcon() const;
    QStringList detailTags() const;
    QVariantList detailCountCells() const;
    DepartmentPreviewListModel* departments() const { return m_departments; }
    WaitlistSheetModel* waitlist() const { return m_waitlist; }

    Q_INVOKABLE void browseAll();
    Q_INVOKABLE void closeGallery();
    Q_INVOKABLE void showDetail(const QString& templateId);
    Q_INVOKABLE void closeDetail();
    // A gallery card's tap: the waitlist for a coming-soon template, else its detail page.
    Q_INVOKABLE void tapCard(const QString& templateId);
    Q_INVOKABLE void chooseRecommended();
    Q_INVOKABLE void chooseDetailTemplate();
    Q_INVOKABLE void closeWaitlist();

signals:
    void pageChanged();
    void templatesChanged();
    void detailChanged();
    void waitlistChanged();
    void templateChosen(const QString& templateId);

private:
    const TemplateManifest* find(const QString& templateId) const;
    const TemplateManifest* recommended() const;
    const TemplateManifest* detail() const;
    void setDetailId(const QString& templateId);
    void refreshDetail();
    void openWaitlist(const TemplateManifest& manifest);

    QList<TemplateManifest> m_templates;
    TemplateCardListModel* m_cards;
    DepartmentPreviewListModel* m_departments;
    WaitlistSheetModel* m_waitlist = nullptr;
    QNetworkAccessManager* m_network = nullptr;
    QUrl m_waitlistEndpoint;
    int m_waitlistTimeoutMs;
    bool m_showGalleryByDefault = false;
    bool m_showingGallery = false;
    QString m_selectedDetailId;
};

} // namespace velmo
