#include "content/ContentLibraryService.h"

#include "core/Log.h"
#include "core/RecordId.h"
#include "persistence/ModelContext.h"

#include <QSet>

#include <algorithm>

namespace velmo {

namespace {

bool containsLower(const std::optional<QString>& field, const QString& needle)
{
    return field && field->toLower().contains(needle);
}

// The store narrows a search to the rows whose text could match, so a search
// reads its matches, not the whole library. SQLite's LIKE folds only ASCII
// case: a needle with other letters is matched in memory alone, and the
// in-memory test below stays the rule for every match.
Predicate anyFieldContains(const QStringList& fields, const QString& needle)
{
    Predicate any = Predicate::contains(fields.first(), needle);
    for (qsizetype i = 1; i < fields.size(); ++i)
        any = any || Predicate::contains(fields.at(i), needle);
    return any;
}

bool isAscii(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

Predicate searchPredicate(const std::optional<QString>& searchText, const QStringList& fields)
{
    if (!searchText || searchText->isEmpty() || !isAscii(*searchText))
        return {};
    return anyFieldContains(fields, *searchText);
}

void logLibrary(const QString& text)
{
    logInfo(general) << QStringLiteral("contentLibrary: ") + text;
}

} // namespace

ContentLibraryService::ContentLibraryService(std::unique_ptr<ModelContext> context, QObject* parent)
    : QObject(parent), m_context(std::move(context))
{
}

ContentLibraryService::~ContentLibraryService() = default;

ContentLibraryService::Done ContentLibraryService::commit()
{
    auto failure = m_context->save();
    if (failure)
        m_context->rollback();
    return failure;
}

ContentLibraryService::Done ContentLibraryService::saveFormula(const std::shared_ptr<SavedHookFormula>& formula)
{
    m_context->insert(formula);
    if (auto failure = commit())
        return failure;
    logLibrary(QStringLiteral("saved formula ") + formula->id());
    return std::nullopt;
}

ContentLibraryService::Fetched<SavedHookFormula> ContentLibraryService::fetchFormulas(
    const std::optional<QString>& searchText, const std::optional<QString>& collectionId,
    const std::optional<QStringList>& tags)
{
    static const QStringList searched{QStringLiteral("formulaTemplate"), QStringLiteral("postCaption"),
                                      QStringLiteral("authorUsername"), QStringLiteral("notes")};
    FetchDescriptor descriptor{searchPredicate(searchText, searched), {{QStringLiteral("savedAt"), false}}, std::nullopt};
    if (collectionId)
        descriptor.predicate = descriptor.predicate && Predicate::equals(QStringLiteral("collectionId"), *collectionId);
    auto fetched = m_context->fetch<SavedHookFormula>(descriptor);
    if (!fetched)
        return fetched.error();
    QList<std::shared_ptr<SavedHookFormula>> formulas = fetched.value();
    if (searchText && !searchText->isEmpty()) {
        const QString needle = searchText->toLower();
        formulas.removeIf([&needle](const auto& f) {
            return !(f->formulaTemplate().toLower().contains(needle) || containsLower(f->postCaption(), needle)
                || containsLower(f->authorUsername(), needle) || containsLower(f->notes(), needle));
        });
    }
    if (tags && !tags->isEmpty()) {
        const QSet<QString> wanted(tags->begin(), tags->end());
        formulas.removeIf([&wanted](const auto& f) {
            const QStringList own = f->tags();
            return std::none_of(own.begin(), own.end(), [&wanted](const QString& t) { return wanted.contains(t); });
        });
    }
    return formulas;
}

ContentLibraryService::Done ContentLibraryService::deleteFormula(const std::shared_ptr<SavedHookFormula>& formula)
{
    m_context->remove(formula);
    if (auto failure = commit())
        return failure;
    logLibrary(QStringLiteral("deleted formula ") + formula->id());
    return std::nullopt;
}

ContentLibraryService::Fetched<SavedHookFormula> ContentLibraryService::fetchSimilarFormulas(const QString& hookType,
                                                                                             int limit)
{
    if (limit <= 0)
        return QList<std::shared_ptr<SavedHookFormula>>();
    return m_context->fetch<SavedHookFormula>(FetchDescriptor{Predicate::equals(QStringLiteral("hookType"), hookType),
        {{QStringLiteral("hookScore"), false}}, limit});
}

ContentLibraryService::Done ContentLibraryService::savePost(const std::shared_ptr<SavedPost>& post)
{
    m_context->insert(post);
    if (auto failure = commit())
        return failure;
    logLibrary(QStringLiteral("saved post ") + post->id());
    return std::nullopt;
}

ContentLibraryService::Fetched<SavedPost> ContentLibraryService::fetchPosts(const std::optional<QString>& searchText)
{
    static const QStringList searched{QStringLiteral("caption"), QStringLiteral("authorUsername"),
                                      QStringLiteral("postUrl"), QStringLiteral("notes")};
    auto fetched = m_context->fetch<SavedPost>(
        FetchDescriptor{searchPredicate(searchText, searched), {{QStringLiteral("savedAt"), false}}, std::nullopt});
    if (!fetched)
        return fetched.error();
    QList<std::shared_ptr<SavedPost>> posts = fetched.value();
    if (searchText && !searchText->isEmpty()) {
        const QString needle = searchText->toLower();
        posts.removeIf([&needle](const auto& p) {
            return !(containsLower(p->caption(), needle) || containsLower(p->authorUsername(), needle)
                || p->postUrl().toLower().contains(needle) || containsLower(p->notes(), needle));
        });
    }
    return posts;
}

ContentLibraryService::Done ContentLibraryService::deletePost(const std::shared_ptr<SavedPost>& post)
{
    m_context->remove(post);
    if (auto failure = commit())
        return failure;
    logLibrary(QStringLiteral("deleted post ") + post->id());
    return std::nullopt;
}

Result<std::shared_ptr<SavedCollection>, StoreFailure> ContentLibraryService::createCollection(
    const QString& name, const std::optional<QString>& description)
{
    auto collection = SavedCollection::create(newRecordIdText(true), name, QDateTime::currentDateTimeUtc());
    collection->setDescriptionText(description);
    m_context->insert(collection);
    if (auto failure = commit())
        return *failure;
    logLibrary(QStringLiteral("created collection '%1' (%2)").arg(name, collection->id()));
    return collection;
}

ContentLibraryService::Fetched<SavedCollection> ContentLibraryService::fetchCollections()
{
    return m_context->fetch<SavedCollection>(FetchDescriptor{{}, {{QStringLiteral("updatedAt"), false}}, std::nullopt});
}

ContentLibraryService::Done ContentLibraryService::deleteCollection(const std::shared_ptr<SavedCollection>& collection)
{
    m_context->remove(collection);
    if (auto failure = commit())
        return failure;
    logLibrary(QStringLiteral("deleted collection ") + collection->id());
    return std::nullopt;
}

ContentLibraryService::Done ContentLibraryService::addToCollection(const std::shared_ptr<SavedHookFormula>& formula,
                                                                   const std::shared_ptr<SavedCollection>& collection)
{
    if (!formula || !collection)
        return std::nullopt;
    formula->setCollectionId(collection->id());
    collection->addFormula(formula);
    collection->setUpdatedAt(QDateTime::currentDateTimeUtc());
    return commit();
}

} // namespace velmo
