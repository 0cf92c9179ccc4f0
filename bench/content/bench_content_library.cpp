// The library's reads at 1k, 10k and 50k formulas against a bare QSqlQuery
// over the same rows: the search (every formula read newest first, then
// filtered by text) and the similar formulas of one hook type (the best
// five by score).
#include "support/QtBenchmarkMain.h"
#include "support/RatioRounds.h"
#include "content/ContentLibraryService.h"
#include "core/RecordId.h"
#include "persistence/ObjectStore.h"
#include "persistence/SavedHookFormula.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

using namespace velmo;

namespace {

constexpr int kRounds = 9;
const QString kTypes[] = {QStringLiteral("curiosity"), QStringLiteral("story"), QStringLiteral("list"),
                          QStringLiteral("question"), QStringLiteral("contrarian")};

struct Library {
    QTemporaryDir folder;
    std::unique_ptr<ObjectStore> store;
    std::unique_ptr<ContentLibraryService> service;

    explicit Library(int formulas)
    {
        store = std::move(ObjectStore::open(folder.filePath(QStringLiteral("default.store"))).value());
        service = std::make_unique<ContentLibraryService>(store->makeContext());
        auto& context = service->modelContext();
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-30);
        for (int i = 0; i < formulas; ++i) {
            auto f = SavedHookFormula::create(newRecordIdText(true), QStringLiteral("https://www.instagram.com/p/%1/").arg(i),
                                              (i * 37) % 100 / 10.0,
                                              QStringLiteral("Stop %1: the [number] ways to [outcome]").arg(i),
                                              start.addSecs(i));
            f->setHookType(kTypes[i % 5]);
            f->setPostCaption(QStringLiteral("Caption %1 about growth and hooks").arg(i));
            f->setAuthorUsername(QStringLiteral("author%1").arg(i % 97));
            context.insert(f);
        }
        if (context.save())
            qFatal("bench: the library could not be filled");
    }

    // The same rows read bare, newest first, with the same text filter.
    int bareSearch(const QString& needle) const
    {
        QSqlQuery query(store->database());
        query.exec(QStringLiteral("SELECT * FROM \"SavedHookFormula\" ORDER BY \"savedAt\" DESC"));
        const QSqlRecord record = query.record();
        const int text = record.indexOf(QStringLiteral("formulaTemplate")), caption = record.indexOf(QStringLiteral("postCaption")),
                  author = record.indexOf(QStringLiteral("authorUsername")), notes = record.indexOf(QStringLiteral("notes"));
        int kept = 0;
        while (query.next()) {
            QVariantList row;
            for (int c = 0; c < record.count(); ++c)
                row.append(query.value(c));
            const auto has = [&](int column) { return row[column].toString().toLower().contains(needle); };
            if (has(text) || has(caption) || has(author) || has(notes))
                ++kept;
        }
        return kept;
    }

    int bareSimilar(const QString& type) const
    {
        QSqlQuery query(store->database());
        query.prepare(QStringLiteral(
            "SELECT * FROM \"SavedHookFormula\" WHERE \"hookType\" = ? ORDER BY \"hookScore\" DESC LIMIT 5"));
        query.addBindValue(type);
        query.exec();
        const int columns = query.record().count();
        int rows = 0;
        while (query.next()) {
            QVariantList row;
            for (int c = 0; c < columns; ++c)
                row.append(query.value(c));
            ++rows;
        }
        return rows;
    }
};

void BM_SearchVsBareQuery(benchmark::State& state)
{
    Library library(int(state.range(0)));
    const QString needle = QStringLiteral("author1");
    for (auto _ : state) {
        const auto result = runRatioRounds(
            kRounds, [&] { benchmark::DoNotOptimize(library.service->fetchFormulas(needle).value().size()); },
            [&] { benchmark::DoNotOptimize(library.bareSearch(needle)); });
        reportTime(state, result);
    }
}
BENCHMARK(BM_SearchVsBareQuery)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SimilarVsBareQuery(benchmark::State& state)
{
    Library library(int(state.range(0)));
    int next = 0;
    for (auto _ : state) {
        const auto result = runRatioRounds(
            kRounds * 20,
            [&] { benchmark::DoNotOptimize(library.service->fetchSimilarFormulas(kTypes[next++ % 5], 5).value().size()); },
            [&] { benchmark::DoNotOptimize(library.bareSimilar(kTypes[next % 5])); });
        reportTime(state, result);
    }
}
BENCHMARK(BM_SimilarVsBareQuery)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return runQtBenchmarks(argc, argv, QStringLiteral("*.debug=false\n*.info=false"));
}
