// Opening a month in the calendar: a fresh view model in month mode reads the
// month's day files through storage (on its worker) and the month grid builds
// its 42 cells, against a bare loop that reads the same day files and parses
// them with QJsonDocument. Each day file holds 20 events. Also reports
// the longest stall of the GUI thread while the month loads (a 1 ms timer's
// largest gap) and the latency of one save (lock, read, rewrite via QSaveFile).
#include "support/QtBenchmarkMain.h"
#include "support/RatioRounds.h"
#include "calendar/CalendarCodec.h"
#include "calendar/CalendarStorageService.h"
#include "calendar/ui/CalendarMonthGridModel.h"
#include "calendar/ui/CalendarPeriod.h"
#include "calendar/ui/CalendarViewModel.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimer>

using namespace velmo;

namespace {

constexpr int kEventsPerDay = 20;
// The view model's clock: a Wednesday in March 2025, whose grid runs from
// Monday 24 February to Sunday 6 April.
const QDateTime kNow(QDate(2025, 3, 12), QTime(12, 0));

struct Fixture {
    QTemporaryDir dir;
    QString org;
    QStringList gridFiles;  // the 42 day files of the month grid
    // The ones the view model reads: storage takes the day keys from the
    // month's first day to the first of the next, both included.
    QStringList monthFiles;
};

CalendarEvent eventAt(const QDate& day, int index)
{
    CalendarEvent e;
    e.id = QStringLiteral("%1-%2").arg(CalendarCodec::dayKey(day)).arg(index);
    e.title = QStringLiteral("Meeting %1").arg(index);
    e.start = QDateTime(day, QTime(6 + index / 2, (index % 2) * 30)).toUTC();
    e.end = e.start.addSecs(25 * 60);
    e.durationMinutes = 25;
    e.participants = {QStringLiteral("planner"), QStringLiteral("writer")};
    e.tags = {QStringLiteral("weekly")};
    e.source = index % 3 ? CalendarEventSource::agent : CalendarEventSource::user;
    e.status = index % 3 ? CalendarEventStatus::proposed : CalendarEventStatus::confirmed;
    e.notes = QStringLiteral("Agenda: review the open items and agree the next steps.");
    e.createdAt = e.start.addDays(-1);
    e.updatedAt = e.createdAt;
    return e;
}

// Built once per process.
const Fixture& fixture()
{
    static Fixture f;
    static bool made = false;
    if (made)
        return f;
    made = true;
    f.org = f.dir.filePath(QStringLiteral("org"));
    CalendarStorageService::ensureEventsDirectory(f.org);
    for (const QDate& day : CalendarPeriod::monthGridDays(kNow.date())) {
        CalendarDayFile file;
        file.date = CalendarCodec::dayKey(day);
        for (int i = 0; i < kEventsPerDay; ++i)
            file.events << eventAt(day, i);
        const QString path = CalendarStorageService::dayFilePath(file.date, f.org);
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(CalendarCodec::encodeDayFile(file));
        f.gridFiles << path;
        const QDate first(kNow.date().year(), kNow.date().month(), 1);
        if (day >= first && day <= first.addMonths(1))
            f.monthFiles << path;
    }
    return f;
}

struct MonthLoad {
    qint64 longestStallMs = 0;
    int events = 0;
    int cellsWithMore = 0;
    bool lost = false; // no load arrived within the guard time
};

// Long enough for any load here; a load that never arrives ends the wait
// instead of hanging the run, and is counted.
constexpr int kLoadGuardMs = 10000;

// A fresh view model in month mode, its grid attached, pointed at the folder;
// returns once the loaded events reached the grid.
MonthLoad openMonth(const Fixture& f)
{
    CalendarViewModel model([] { return kNow; });
    model.setViewMode(CalendarViewMode::month);
    CalendarMonthGridModel grid;
    grid.setViewModel(&model);
    QEventLoop loop;
    bool arrived = false;
    // Connected after the grid, so the grid has rebuilt when the loop ends.
    QObject::connect(&model, &CalendarViewModel::eventsChanged, &loop, [&] {
        arrived = true;
        loop.quit();
    });
    QElapsedTimer gap;
    MonthLoad load;
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] { load.longestStallMs = std::max(load.longestStallMs, gap.restart()); });
    gap.start();
    tick.start();
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, [&] {
        load.lost = true;
        loop.quit();
    });
    guard.start(kLoadGuardMs);
    model.setOrg(f.org);
    load.longestStallMs = std::max(load.longestStallMs, gap.restart());
    // A load that finished before setOrg attached its continuation is published
    // within setOrg: waiting for it then would wait for the guard.
    if (!arrived)
        loop.exec();
    if (load.lost)
        return load;
    load.longestStallMs = std::max(load.longestStallMs, gap.restart());
    load.events = int(model.events().size());
    for (int row = 0; row < grid.rowCount(); ++row)
        load.cellsWithMore += grid.data(grid.index(row), CalendarMonthGridModel::MoreTextRole).toString().isEmpty() ? 0 : 1;
    return load;
}

void bareReadAndParse(const QStringList& files)
{
    for (const QString& path : files) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            benchmark::DoNotOptimize(QJsonDocument::fromJson(file.readAll()));
    }
}

void BM_OpenMonth(benchmark::State& state)
{
    const Fixture& f = fixture();
    const MonthLoad check = openMonth(f);
    if (check.events == 0 || check.cellsWithMore == 0) {
        state.SkipWithError("the month did not load into the grid");
        return;
    }
    qint64 longestStall = 0;
    int lostLoads = 0;
    RatioRounds vsGrid, vsMonth;
    for (auto _ : state) {
        const auto path = [&] {
            const MonthLoad load = openMonth(f);
            lostLoads += load.lost ? 1 : 0;
            if (!load.lost)
                longestStall = std::max(longestStall, load.longestStallMs);
        };
        vsGrid = runRatioRounds(15, path, [&] { bareReadAndParse(f.gridFiles); });
        vsMonth = runRatioRounds(15, path, [&] { bareReadAndParse(f.monthFiles); });
    }
    // Against the same files the view model reads (the month's); the grid's
    // 42 files are more than it reads, so that ratio flatters it.
    reportTime(state, vsMonth);
    state.counters["time_vs_grid_files"] = vsGrid.medianRatio;
    state.counters["files_read"] = double(f.monthFiles.size());
    state.counters["events_loaded"] = double(check.events);
    state.counters["lost_loads"] = double(lostLoads);
    state.counters["gui_longest_stall_ms"] = double(longestStall);
}
BENCHMARK(BM_OpenMonth)->Unit(benchmark::kMillisecond)->Iterations(1);

// One save into a day of 20 events: the lock, the read, the rewrite through
// QSaveFile. The event alternates between two titles so every save writes.
void BM_SaveEvent(benchmark::State& state)
{
    const Fixture& f = fixture();
    CalendarEvent event = eventAt(kNow.date(), 3);
    std::vector<double> micros;
    QElapsedTimer timer;
    int round = 0;
    for (auto _ : state) {
        event.title = QStringLiteral("Meeting %1").arg(++round % 2);
        timer.start();
        const auto error = CalendarStorageService::saveEvent(event, f.org);
        micros.push_back(double(timer.nsecsElapsed()) / 1000.0);
        if (error) {
            state.SkipWithError("the save failed");
            return;
        }
    }
    state.counters["save_median_us"] = medianOf(micros);
    state.counters["save_max_us"] = micros.empty() ? 0 : *std::max_element(micros.begin(), micros.end());
}
BENCHMARK(BM_SaveEvent)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

int main(int argc, char** argv)
{
    return runQtBenchmarks(argc, argv, QStringLiteral("*.debug=false\n*.info=false"));
}
