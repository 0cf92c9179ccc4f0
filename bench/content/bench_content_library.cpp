// The library's reads at 1k, 10k and 50k formulas against SQLite's C API over
// the same rows: the search (the formulas whose text holds the needle, newest
// first, filtered in SQL as a user of SQLite would) and the similar formulas
// of one hook type (the best five by score, through a bare QSqlQuery).
#include "support/QtBenchmarkMain.h"
#include "support/RatioRounds.h"
#include "support/RawSqlite.h"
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

    // The same search written straight in SQL: every column of each match,
    // newest first, as the library's rows are read.
    int bareSearch(const QString& needle)
    {
        if (!raw) {
            raw = std::make_unique<RawSqlite>(folder.filePath(QStringLiteral("default.store")));
            search = raw->prepare(
                "SELECT * FROM \"SavedHookFormula\" WHERE \"formulaTemplate\" LIKE ?1 ESCAPE '\\' "
                "OR \"postCaption\" LIKE ?1 ESCAPE '\\' OR \"authorUsername\" LIKE ?1 ESCAPE '\\' "
                "OR \"notes\" LIKE ?1 ESCAPE '\\' ORDER BY \"savedAt\" DESC");
        }
        const QByteArray pattern = "%" + needle.toUtf8() + "%";
        sqlite3_reset(search);
        sqlite3_bind_text(search, 1, pattern.constData(), int(pattern.size()), SQLITE_TRANSIENT);
        int kept = 0;
        const int columns = sqlite3_column_count(search);
        while (sqlite3_step(search) == SQLITE_ROW) {
            QVariantList row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c)
                row.append(columnValue(search, c));
            benchmark::DoNotOptimize(row);
            ++kept;
        }
        return kept;
    }

    static QVariant columnValue(sqlite3_stmt* statement, int column)
    {
        switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER: return QVariant(qint64(sqlite3_column_int64(statement, column)));
        case SQLITE_FLOAT: return QVariant(sqlite3_column_double(statement, column));
        case SQLITE_TEXT:
            return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                                              sqlite3_column_bytes(statement, column)));
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                                       sqlite3_column_bytes(statement, column)));
        default: return {};
        }
    }

    std::unique_ptr<RawSqlite> raw;
    sqlite3_stmt* search = nullptr;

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
    if (library.service->fetchFormulas(needle).value().size() != qsizetype(library.bareSearch(needle)))
        state.SkipWithError("the search and its baseline found different rows");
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
