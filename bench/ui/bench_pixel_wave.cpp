// The pixel wave's per-frame work on the shipped wordmark: the colour pass
// alone, and with the dot mesh written as the item does each frame. At 60 fps
// a frame has 16.7 ms; the goal is well under 1 ms.
#include "support/QtBenchmarkMain.h"
#include "ui/controls/PixelDotMesh.h"
#include "ui/controls/PixelFrame.h"
#include "ui/controls/PixelWaveClock.h"

#include <QFile>
#include <memory>

using namespace velmo;

namespace {

const PixelGrid& shippedGrid()
{
    static const PixelGrid grid = [] {
        QFile file(QStringLiteral(VELMO_BENCH_SOURCE_DIR "/resources/velmo-pixels.json"));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read the shipped pixel grid");
        return parsePixelGrid(file.readAll());
    }();
    return grid;
}

// Sixty frames spread over one 6-second cycle, each mode in turn.
PixelFrameTime frameTime(int frame)
{
    const double phase = cyclePhase(frame / 10.0, 6.0);
    return {triangleWave(phase), phase};
}

void colourPass(benchmark::State& state)
{
    const PixelGrid& grid = shippedGrid();
    const PixelFrameColors colors = frameColors(QColor::fromRgbF(1, 1, 1, 0.85f), QColor::fromRgbF(1, 1, 1, 0.12f),
                                                defaultNeonPalettes()[0]);
    std::vector<DotRgba> cellColors;
    int frame = 0;
    for (auto _ : state) {
        colorPixelFrame(grid, colors, allAnimModes[size_t(frame % 4)], frameTime(frame), cellColors);
        benchmark::DoNotOptimize(cellColors.data());
        ++frame;
    }
    state.counters["cells"] = double(grid.cellCount());
}
BENCHMARK(colourPass)->Unit(benchmark::kMicrosecond);

void colourPassAndMesh(benchmark::State& state)
{
    const PixelGrid& grid = shippedGrid();
    const PixelFrameColors colors = frameColors(QColor::fromRgbF(1, 1, 1, 0.85f), QColor::fromRgbF(1, 1, 1, 0.12f),
                                                defaultNeonPalettes()[0]);
    const std::unique_ptr<QSGGeometry> geometry(PixelDotMesh::create(grid));
    std::vector<DotRgba> cellColors;
    int frame = 0;
    for (auto _ : state) {
        colorPixelFrame(grid, colors, allAnimModes[size_t(frame % 4)], frameTime(frame), cellColors);
        PixelDotMesh::write(*geometry, grid, {2.0, 2.8}, cellColors);
        benchmark::DoNotOptimize(geometry->vertexData());
        ++frame;
    }
    state.counters["vertices"] = double(geometry->vertexCount());
}
BENCHMARK(colourPassAndMesh)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return runQtBenchmarks(argc, argv);
}
