#include "ui/controls/PixelGrid.h"

#include "core/Resources.h"
#include "core/StrictJsonReader.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <limits>
#include <optional>

namespace velmo {

namespace {

int ringOf(const QList<PixelCellSet>& rings, PixelCell cell)
{
    for (int k = 0; k < rings.size(); ++k) {
        if (rings[k].contains(cell))
            return k;
    }
    return -1;
}

// Calls `visit` with each of the cell's 8 neighbours that lies on the grid and
// returns how many lie off it. Row and column come from truncating division, as
// the index was made.
template <typename Visit>
int forEachNeighbour(const PixelGrid& grid, PixelCell cell, Visit visit)
{
    const qint64 row = cell / grid.gridCols;
    const qint64 col = cell % grid.gridCols;
    int offGrid = 0;
    for (int dr = -1; dr <= 1; ++dr) {
        for (int dc = -1; dc <= 1; ++dc) {
            if (dr == 0 && dc == 0)
                continue;
            const qint64 r = row + dr;
            const qint64 c = col + dc;
            if (r < 0 || r >= grid.gridRows || c < 0 || c >= grid.gridCols)
                ++offGrid;
            else
                visit(r * grid.gridCols + c);
        }
    }
    return offGrid;
}

// Each ring is the unvisited neighbours of everything visited so far; the
// rings stop at the sixth or as soon as the grid has no cell left to reach.
QList<PixelCellSet> outerRingsOf(const PixelGrid& grid)
{
    QList<PixelCellSet> rings;
    PixelCellSet visited = grid.pixels;
    PixelCellSet frontier = grid.pixels;
    while (rings.size() < PixelGrid::maxOuterRings) {
        PixelCellSet ring;
        // Cells deeper inside have no unvisited neighbour, so the last ring
        // (or the picture at first) is all that needs looking at.
        for (const PixelCell cell : std::as_const(frontier)) {
            forEachNeighbour(grid, cell, [&](PixelCell neighbour) {
                if (!visited.contains(neighbour))
                    ring.insert(neighbour);
            });
        }
        if (ring.isEmpty())
            break;
        visited.unite(ring);
        rings.append(ring);
        frontier = ring;
    }
    return rings;
}

QList<PixelCellSet> innerRingsOf(const PixelGrid& grid)
{
    PixelCellSet outline;
    for (const PixelCell cell : grid.pixels) {
        bool hasUnlitNeighbour = false;
        const int offGrid = forEachNeighbour(grid, cell, [&](PixelCell neighbour) {
            hasUnlitNeighbour = hasUnlitNeighbour || !grid.pixels.contains(neighbour);
        });
        if (offGrid > 0 || hasUnlitNeighbour)
            outline.insert(cell);
    }
    if (outline.isEmpty())
        return {};
    return {outline};
}

std::vector<PixelGrid::CellFacts> cellFactsOf(const PixelGrid& grid)
{
    std::vector<PixelGrid::CellFacts> cells(size_t(grid.cellCount()));
    for (qint64 cell = 0; cell < grid.cellCount(); ++cell) {
        auto& facts = cells[size_t(cell)];
        facts.lit = grid.pixels.contains(cell);
        facts.outerRing = std::int8_t(ringOf(grid.outerRings, cell));
        facts.innerRing = std::int8_t(ringOf(grid.innerRings, cell));
    }
    return cells;
}

// An integer in the range of a 32-bit int, so that indices cannot overflow.
std::optional<int> smallInteger(StrictJsonReader& reader, const QString& key)
{
    const auto value = reader.requiredInteger(key);
    if (!value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*value);
}

// Every entry must be an object of integers; one that lacks "col" or "row" is
// skipped. nullopt when any entry breaks the format.
std::optional<PixelCellSet> pixelsOf(const QJsonArray& entries, int gridCols)
{
    PixelCellSet pixels;
    for (const QJsonValue& entry : entries) {
        if (!entry.isObject())
            return std::nullopt;
        const QJsonObject object = entry.toObject();
        StrictJsonReader reader(object, {});
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!smallInteger(reader, it.key()))
                return std::nullopt;
        }
        if (!object.contains(QLatin1String("col")) || !object.contains(QLatin1String("row")))
            continue;
        pixels.insert(qint64(object.value(QLatin1String("row")).toInteger()) * gridCols
                      + object.value(QLatin1String("col")).toInteger());
    }
    return pixels;
}

} // namespace

bool PixelGrid::isLit(PixelCell cell) const { return pixels.contains(cell); }

int PixelGrid::outerRingOf(PixelCell cell) const
{
    if (cell >= 0 && cell < qint64(cells.size()))
        return cells[size_t(cell)].outerRing;
    return ringOf(outerRings, cell);
}

int PixelGrid::innerRingOf(PixelCell cell) const
{
    if (cell >= 0 && cell < qint64(cells.size()))
        return cells[size_t(cell)].innerRing;
    return ringOf(innerRings, cell);
}

PixelGrid parsePixelGrid(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return {};
    StrictJsonReader reader(document.object(), {});
    const auto cols = smallInteger(reader, QStringLiteral("gridCols"));
    const auto rows = smallInteger(reader, QStringLiteral("gridRows"));
    const auto entries = reader.requiredArray(QStringLiteral("pixels"));
    if (!cols || !rows || !entries || *cols < 1 || *rows < 1 || qint64(*cols) * *rows > PixelGrid::maxCells)
        return {};
    const auto pixels = pixelsOf(*entries, *cols);
    if (!pixels)
        return {};

    PixelGrid grid;
    grid.gridCols = *cols;
    grid.gridRows = *rows;
    grid.pixels = *pixels;
    grid.outerRings = outerRingsOf(grid);
    grid.innerRings = innerRingsOf(grid);
    grid.cells = cellFactsOf(grid);
    return grid;
}

const PixelGrid& loadPixelGrid()
{
    // A function-local static is made once even when threads race to it.
    static const PixelGrid grid = [] {
        QFile file(resourcePath(QStringLiteral("velmo-pixels.json")));
        if (!file.open(QIODevice::ReadOnly))
            return PixelGrid{};
        return parsePixelGrid(file.readAll());
    }();
    return grid;
}

} // namespace velmo
