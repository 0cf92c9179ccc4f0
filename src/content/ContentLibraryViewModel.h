#pragma once
// The state behind the content library panel: the three tabs' lists as row
// models, the selected tab, the search text with its delayed search, and the
// collection and tags that narrow the formulas. Loads are synchronous; a
// failing fetch shows an empty list. Deletions, creations and filings go
// through the library service and are followed by a load whatever happened.
#include "ui/controls/RecordRowModel.h"
#include "content/ContentLibraryService.h"
#include "content/ScoreStyle.h"
#include "content/SearchDebouncer.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>

namespace velmo {

class ContentLibraryViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the panel service")
    Q_PROPERTY(int selectedTab READ selectedTabValue WRITE setSelectedTabValue NOTIFY selectedTabChanged)
    Q_PROPERTY(QStringList tabTitles READ tabTitles CONSTANT)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString selectedCollectionId READ selectedCollectionIdText NOTIFY selectedCollectionIdChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(velmo::RecordRowModel* formulas READ formulas CONSTANT)
    Q_PROPERTY(velmo::RecordRowModel* posts READ posts CONSTANT)
    Q_PROPERTY(velmo::RecordRowModel* collections READ collections CONSTANT)

public:
    using Clock = std::function<QDateTime()>;

    // Without a timer, a QTimer waits the search delay; without a clock, the
    // current time dates the "Saved" lines.
    explicit ContentLibraryViewModel(ContentLibraryService* service, std::unique_ptr<DebounceTimer> timer = nullptr,
        Clock clock = {}, QObject* parent = nullptr);
    ~ContentLibraryViewModel() override;

    ContentLibraryService* libraryService() const { return m_service; }

    LibraryTab selectedTab() const { return m_selectedTab; }
    void setSelectedTab(LibraryTab tab);
    int selectedTabValue() const { return int(m_selectedTab); }
    void setSelectedTabValue(int tab);
    static QStringList tabTitles();
    QString searchText() const { return m_searchText; }
    // A change of text (from the field) starts the delayed search.
    void setSearchText(const QString& text);
    std::optional<QString> selectedCollectionId() const { return m_selectedCollectionId; }
    QString selectedCollectionIdText() const { return m_selectedCollectionId.value_or(QString()); }
    QSet<QString> selectedTags() const { return m_selectedTags; }
    void setSelectedTags(const QSet<QString>& tags) { m_selectedTags = tags; }
    bool isLoading() const { return m_isLoading; }

    RecordRowModel* formulas() const { return m_formulaRows; }
    RecordRowModel* posts() const { return m_postRows; }
    RecordRowModel* collections() const { return m_collectionRows; }
    const QList<std::shared_ptr<SavedHookFormula>>& formulaList() const { return m_formulaList; }

    // Refreshes the selected tab's list only.
    Q_INVOKABLE void load();
    // The panel's close button: the panel service hides the panel.
    Q_INVOKABLE void requestClose() { emit closeRequested(); }
    // A click on a tab, also the selected one. The formulas tab shows all
    // formulas again: clicking it takes the collection filter off.
    Q_INVOKABLE void pickTab(int tab);
    // Return in the search field: searches at once.
    Q_INVOKABLE void submitSearch();
    // The clear button: empties the text and searches at once.
    Q_INVOKABLE void clearSearch();
    // A collection row was clicked: its formulas on the formulas tab.
    Q_INVOKABLE void selectCollection(const QString& id);
    Q_INVOKABLE void deleteFormula(const QString& id);
    Q_INVOKABLE void deletePost(const QString& id);
    Q_INVOKABLE void deleteCollection(const QString& id);
    // False (and nothing made) for an empty name; any other text, spaces
    // included, names a new collection.
    Q_INVOKABLE bool createCollection(const QString& name);
    // The collections a formula can be filed under: {id, name} each, fetched now.
    Q_INVOKABLE QVariantList collectionChoices() const;
    Q_INVOKABLE void addToCollection(const QString& formulaId, const QString& collectionId);
    Q_INVOKABLE void copyTemplate(const QString& formulaId) const;
    Q_INVOKABLE void copyUrl(const QString& postId) const;

signals:
    void closeRequested();
    void selectedTabChanged();
    void searchTextChanged();
    void selectedCollectionIdChanged();
    void isLoadingChanged();

private:
    void setLoading(bool loading);
    void setCollectionFilter(std::optional<QString> id);
    void loadFormulas();
    void loadPosts();
    void loadCollections();
    std::shared_ptr<SavedHookFormula> formulaById(const QString& id) const;

    QPointer<ContentLibraryService> m_service;
    SearchDebouncer m_debouncer;
    Clock m_clock;
    LibraryTab m_selectedTab = LibraryTab::formulas;
    QString m_searchText;
    std::optional<QString> m_selectedCollectionId;
    QSet<QString> m_selectedTags;
    bool m_isLoading = false;
    QList<std::shared_ptr<SavedHookFormula>> m_formulaList;
    QList<std::shared_ptr<SavedPost>> m_postList;
    QList<std::shared_ptr<SavedCollection>> m_collectionList;
    RecordRowModel* m_formulaRows;
    RecordRowModel* m_postRows;
    RecordRowModel* m_collectionRows;
};

// Each word's first letter upper-case and the rest lower-case: "story time" gives "Story Time".
QString capitalizedWords(const QString& text);

} // namespace velmo
