#pragma once
// The one place the content library's records are read and written: saved
// hook formulas, saved posts and collections, in an object-store context of
// its own. Every fetch asks the store; every change is saved at once, and a
// change whose save failed is rolled back so no later save writes it.
#include "core/Result.h"
#include "persistence/SavedCollection.h"
#include "persistence/SavedHookFormula.h"
#include "persistence/SavedPost.h"
#include "persistence/StoreError.h"

#include <QObject>
#include <memory>
#include <optional>

namespace velmo {

class ModelContext;

class ContentLibraryService : public QObject {
    Q_OBJECT
public:
    template <typename T>
    using Fetched = Result<QList<std::shared_ptr<T>>, StoreFailure>;
    using Done = std::optional<StoreFailure>; // none when it worked

    explicit ContentLibraryService(std::unique_ptr<ModelContext> context, QObject* parent = nullptr);
    ~ContentLibraryService() override;

    ModelContext& modelContext() const { return *m_context; }

    Done saveFormula(const std::shared_ptr<SavedHookFormula>& formula);
    // Newest first; a collection id (even "") keeps only formulas filed under
    // exactly that id; the search and tag filters apply when not empty.
    Fetched<SavedHookFormula> fetchFormulas(const std::optional<QString>& searchText = std::nullopt,
        const std::optional<QString>& collectionId = std::nullopt,
        const std::optional<QStringList>& tags = std::nullopt);
    Done deleteFormula(const std::shared_ptr<SavedHookFormula>& formula);
    // The `limit` best-scored formulas of one hook type.
    Fetched<SavedHookFormula> fetchSimilarFormulas(const QString& hookType, int limit);

    Done savePost(const std::shared_ptr<SavedPost>& post);
    Fetched<SavedPost> fetchPosts(const std::optional<QString>& searchText = std::nullopt);
    Done deletePost(const std::shared_ptr<SavedPost>& post);

    Result<std::shared_ptr<SavedCollection>, StoreFailure> createCollection(const QString& name,
        const std::optional<QString>& description = std::nullopt);
    Fetched<SavedCollection> fetchCollections();
    Done deleteCollection(const std::shared_ptr<SavedCollection>& collection);
    // Files the formula under the collection (its id and the relationship)
    // and marks the collection updated.
    Done addToCollection(const std::shared_ptr<SavedHookFormula>& formula,
        const std::shared_ptr<SavedCollection>& collection);

private:
    // Saves; on failure the pending changes are dropped and the failure returned.
    Done commit();

    std::unique_ptr<ModelContext> m_context;
};

} // namespace velmo
