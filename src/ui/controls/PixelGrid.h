#pragma once
// The dot-matrix picture of the pixel wave: its lit cells, the rings of unlit
// cells around them and the picture's outline, all worked out once so that a
// frame only looks cells up.
#include <QByteArray>
#include <QList>
#include <QSet>
#include <cstdint>
#include <vector>

namespace velmo {

// A cell's index is row × gridCols + col. Columns and rows enter it unchanged,
// so a column beyond the grid names a cell of a later row, or one outside it.
using PixelCell = qint64;
using PixelCellSet = QSet<PixelCell>;

struct PixelGrid {
    // The largest grid read; a bigger one counts as malformed (no title needs
    // a million dots, and the lookups below take a few bytes per cell).
    static constexpr qint64 maxCells = 1 << 20;
    // Rings of unlit cells around the picture, by Chebyshev distance 1..6.
    static constexpr int maxOuterRings = 6;

    int gridCols = 0;
    int gridRows = 0;
    PixelCellSet pixels;
    // Ring k: the unlit cells whose nearest lit cell is k + 1 steps away.
    QList<PixelCellSet> outerRings;
    // The outline, when there is one: lit cells with a neighbour unlit or off the grid.
    QList<PixelCellSet> innerRings;

    bool isLit(PixelCell cell) const;
    // Index of the first ring holding the cell, or -1.
    int outerRingOf(PixelCell cell) const;
    int innerRingOf(PixelCell cell) const;
    qint64 cellCount() const { return qint64(gridCols) * gridRows; }

    // The same facts per cell of the grid, for the per-frame pass.
    struct CellFacts {
        bool lit = false;
        std::int8_t outerRing = -1;
        std::int8_t innerRing = -1;
    };
    std::vector<CellFacts> cells;
};

// Reads the picture from JSON bytes: {"gridCols": int, "gridRows": int,
// "pixels": [{"col": int, "row": int}, ...]}. Anything malformed, including a
// grid without cells, gives the empty grid; a pixel without "col" or "row" is
// skipped and one listed twice counts once.
PixelGrid parsePixelGrid(const QByteArray& json);

// The shipped picture (resource velmo-pixels.json), read on first use and
// shared by every view for the rest of the process. Safe from any thread.
const PixelGrid& loadPixelGrid();

} // namespace velmo
