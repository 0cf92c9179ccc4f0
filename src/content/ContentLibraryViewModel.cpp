#include "content/ContentLibraryViewModel.h"

#include "content/HookAnalysisResult.h"

#include <QClipboard>
#include <QGuiApplication>
#include <algorithm>

namespace velmo {

namespace {
const QStringList kFormulaRoles{QStringLiteral("hookType"), QStringLiteral("hookTypeChip"),
    QStringLiteral("scoreText"), QStringLiteral("scoreColor"), QStringLiteral("formulaTemplate"),
    QStringLiteral("hasAuthor"), QStringLiteral("authorText"), QStringLiteral("tags"), QStringLiteral("savedText")};
const QStringList kPostRoles{QStringLiteral("hasAuthor"), QStringLiteral("authorText"),
    QStringLiteral("platformChip"), QStringLiteral("caption"), QStringLiteral("postUrl")};
const QStringList kCollectionRoles{QStringLiteral("name"), QStringLiteral("countText")};

std::optional<QString> nonEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

RecordRow formulaRow(const SavedHookFormula& f, const QDateTime& now)
{
    const std::optional<QString> author = f.authorUsername();
    return {f.id(),
        {f.hookType(), capitalizedWords(f.hookType()), formatScore(f.hookScore()),
            toneColor(libraryFormulaTone(f.hookScore())), f.formulaTemplate(), author.has_value(),
            QStringLiteral("@") + author.value_or(QString()), f.tags().mid(0, 3), savedRelativeText(f.savedAt(), now)}};
}

RecordRow postRow(const SavedPost& p)
{
    const std::optional<QString> author = p.authorUsername();
    return {p.id(),
        {author.has_value(), QStringLiteral("@") + author.value_or(QString()), capitalizedWords(p.platform()),
            p.caption().value_or(QString()), p.postUrl()}};
}

RecordRow collectionRow(const SavedCollection& c)
{
    return {c.id(), {c.name(), QString::number(c.formulas().size()) + QStringLiteral(" formulas")}};
}

template <typename T>
std::shared_ptr<T> findById(const QList<std::shared_ptr<T>>& list, const QString& id)
{
    const auto it = std::find_if(list.begin(), list.end(), [&](const auto& item) { return item->id() == id; });
    return it == list.end() ? nullptr : *it;
}
} // namespace

QString capitalizedWords(const QString& text)
{
    QString out = text.toLower();
    bool startOfWord = true;
    for (QChar& c : out) {
        if (c.isSpace()) {
            startOfWord = true;
            continue;
        }
        if (startOfWord)
            c = c.toUpper();
        startOfWord = false;
    }
    return out;
}

ContentLibraryViewModel::ContentLibraryViewModel(ContentLibraryService* service, std::unique_ptr<DebounceTimer> timer,
    Clock clock, QObject* parent)
    : QObject(parent)
    , m_service(service)
    , m_debouncer(timer ? std::move(timer) : makeQtDebounceTimer(), [this] { load(); })
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
    , m_formulaRows(new RecordRowModel(kFormulaRoles, this))
    , m_postRows(new RecordRowModel(kPostRoles, this))
    , m_collectionRows(new RecordRowModel(kCollectionRoles, this))
{
}

ContentLibraryViewModel::~ContentLibraryViewModel() = default;

void ContentLibraryViewModel::setSelectedTab(LibraryTab tab)
{
    if (m_selectedTab == tab)
        return;
    m_selectedTab = tab;
    emit selectedTabChanged();
}

void ContentLibraryViewModel::setSelectedTabValue(int tab)
{
    if (tab >= 0 && tab <= int(LibraryTab::collections))
        setSelectedTab(LibraryTab(tab));
}

QStringList ContentLibraryViewModel::tabTitles()
{
    return {libraryTabRawValue(LibraryTab::formulas), libraryTabRawValue(LibraryTab::posts),
        libraryTabRawValue(LibraryTab::collections)};
}

void ContentLibraryViewModel::setSearchText(const QString& text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    emit searchTextChanged();
    m_debouncer.textChanged();
}

void ContentLibraryViewModel::setLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
}

void ContentLibraryViewModel::setCollectionFilter(std::optional<QString> id)
{
    if (m_selectedCollectionId == id)
        return;
    m_selectedCollectionId = std::move(id);
    emit selectedCollectionIdChanged();
}

void ContentLibraryViewModel::load()
{
    setLoading(true);
    switch (m_selectedTab) {
    case LibraryTab::formulas: loadFormulas(); break;
    case LibraryTab::posts: loadPosts(); break;
    case LibraryTab::collections: loadCollections(); break;
    }
    setLoading(false);
}

void ContentLibraryViewModel::loadFormulas()
{
    std::optional<QStringList> tags;
    if (!m_selectedTags.isEmpty()) {
        QStringList list(m_selectedTags.begin(), m_selectedTags.end());
        list.sort();
        tags = list;
    }
    auto fetched = m_service ? m_service->fetchFormulas(nonEmpty(m_searchText), m_selectedCollectionId, tags)
                             : ContentLibraryService::Fetched<SavedHookFormula>(StoreFailure{});
    m_formulaList = fetched.ok() ? fetched.value() : QList<std::shared_ptr<SavedHookFormula>>{};
    const QDateTime now = m_clock();
    QList<RecordRow> rows;
    for (const auto& f : m_formulaList)
        rows.append(formulaRow(*f, now));
    m_formulaRows->setRows(std::move(rows));
}

void ContentLibraryViewModel::loadPosts()
{
    auto fetched = m_service ? m_service->fetchPosts(nonEmpty(m_searchText))
                             : ContentLibraryService::Fetched<SavedPost>(StoreFailure{});
    m_postList = fetched.ok() ? fetched.value() : QList<std::shared_ptr<SavedPost>>{};
    QList<RecordRow> rows;
    for (const auto& p : m_postList)
        rows.append(postRow(*p));
    m_postRows->setRows(std::move(rows));
}

void ContentLibraryViewModel::loadCollections()
{
    auto fetched = m_service ? m_service->fetchCollections()
                             : ContentLibraryService::Fetched<SavedCollection>(StoreFailure{});
    m_collectionList = fetched.ok() ? fetched.value() : QList<std::shared_ptr<SavedCollection>>{};
    QList<RecordRow> rows;
    for (const auto& c : m_collectionList)
        rows.append(collectionRow(*c));
    m_collectionRows->setRows(std::move(rows));
}

void ContentLibraryViewModel::pickTab(int tab)
{
    if (tab < 0 || tab > int(LibraryTab::collections))
        return;
    if (LibraryTab(tab) == LibraryTab::formulas)
        setCollectionFilter(std::nullopt);
    setSelectedTab(LibraryTab(tab));
    load();
}

void ContentLibraryViewModel::submitSearch()
{
    m_debouncer.returnPressed();
}

void ContentLibraryViewModel::clearSearch()
{
    setSearchText(QString());
    m_debouncer.cleared();
}

void ContentLibraryViewModel::selectCollection(const QString& id)
{
    setCollectionFilter(id);
    setSelectedTab(LibraryTab::formulas);
    load();
}

std::shared_ptr<SavedHookFormula> ContentLibraryViewModel::formulaById(const QString& id) const
{
    return findById(m_formulaList, id);
}

void ContentLibraryViewModel::deleteFormula(const QString& id)
{
    if (const auto formula = formulaById(id); formula && m_service)
        m_service->deleteFormula(formula);
    load();
}

void ContentLibraryViewModel::deletePost(const QString& id)
{
    if (const auto post = findById(m_postList, id); post && m_service)
        m_service->deletePost(post);
    load();
}

void ContentLibraryViewModel::deleteCollection(const QString& id)
{
    if (const auto collection = findById(m_collectionList, id); collection && m_service)
        m_service->deleteCollection(collection);
    load();
}

bool ContentLibraryViewModel::createCollection(const QString& name)
{
    if (name.isEmpty())
        return false;
    if (m_service)
        m_service->createCollection(name);
    load();
    return true;
}

QVariantList ContentLibraryViewModel::collectionChoices() const
{
    QVariantList choices;
    if (!m_service)
        return choices;
    auto fetched = m_service->fetchCollections();
    if (!fetched.ok())
        return choices;
    for (const auto& c : fetched.value())
        choices.append(QVariantMap{{QStringLiteral("id"), c->id()}, {QStringLiteral("name"), c->name()}});
    return choices;
}

void ContentLibraryViewModel::addToCollection(const QString& formulaId, const QString& collectionId)
{
    const auto formula = formulaById(formulaId);
    if (formula && m_service) {
        auto fetched = m_service->fetchCollections();
        if (fetched.ok()) {
            if (const auto collection = findById(fetched.value(), collectionId))
                m_service->addToCollection(formula, collection);
        }
    }
    load();
}

void ContentLibraryViewModel::copyTemplate(const QString& formulaId) const
{
    if (const auto formula = formulaById(formulaId))
        QGuiApplication::clipboard()->setText(formula->formulaTemplate());
}

void ContentLibraryViewModel::copyUrl(const QString& postId) const
{
    if (const auto post = findById(m_postList, postId))
        QGuiApplication::clipboard()->setText(post->postUrl());
}

} // namespace velmo
