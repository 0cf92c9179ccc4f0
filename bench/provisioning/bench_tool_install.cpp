// Verifying and installing a 300 MB tool download (SHA-256, permissions,
// rename into place) as the download service does it, with the work on worker
// threads: the longest the main thread went without running its event loop
// during the whole install (goal: under 16 ms), and the install's time against
// `openssl dgst -sha256` hashing the same file, the fastest hashing command on
// the machine (goal: 1.5 or less).
#include "support/QtBenchmarkMain.h"
#include "support/RatioRounds.h"
#include "provisioning/FileSha256.h"
#include "provisioning/ToolInstaller.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <qcoro/qcorotask.h>

#include <unistd.h>

using namespace velmo;

namespace {

constexpr qint64 kFileSize = 300LL << 20;

struct Workspace {
    QTemporaryDir dir;
    QString source = dir.filePath("download");
    QString staging = dir.filePath(".claude-download");
    QString destination = dir.filePath("claude");
    QString expected;

    Workspace()
    {
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly))
            qFatal("cannot write the benchmark's file");
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (qint64 written = 0; written < kFileSize; written += block.size()) {
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
            file.write(block);
        }
        file.close();
        expected = *fileSha256Hex(source);
    }

    // A fresh download to install: a second name of the same file.
    void stage() const
    {
        QFile::remove(staging);
        if (::link(QFile::encodeName(source).constData(), QFile::encodeName(staging).constData()) != 0)
            qFatal("cannot stage the benchmark's file");
    }
};

QCoro::Task<> install(const Workspace* w)
{
    const installer::StepError verified = co_await installer::verifySha256Async(w->staging, w->expected);
    if (verified)
        qFatal("the benchmark's file did not verify");
    const installer::StepError placed = co_await installer::placeExecutableAsync(w->staging, w->destination);
    if (placed)
        qFatal("the benchmark's file was not installed");
}

// The install on the event loop, returning the longest gap between two turns of a 1 ms timer.
double installWithStallProbe(const Workspace& w)
{
    QElapsedTimer sinceTick;
    double longestMs = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        longestMs = std::max(longestMs, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });
    sinceTick.start();
    probe.start();
    QCoro::waitFor(install(&w));
    longestMs = std::max(longestMs, double(sinceTick.nsecsElapsed()) / 1e6);
    return longestMs;
}

void opensslDigest(const Workspace& w)
{
    QProcess process;
    process.start(QStringLiteral("openssl"), {QStringLiteral("dgst"), QStringLiteral("-sha256"), w.source});
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        qFatal("openssl dgst -sha256 failed");
}

void BM_Install300MB(benchmark::State& state)
{
    static const Workspace w;
    double longestStallMs = 0;
    for (auto _ : state) {
        const RatioRounds r = runRatioRounds(
            5,
            [&] {
                w.stage(); // a hard link: microseconds
                longestStallMs = std::max(longestStallMs, installWithStallProbe(w));
            },
            [&] { opensslDigest(w); });
        state.counters["time_vs_openssl_dgst"] = r.medianRatio;
        state.counters["install_ms"] = r.medianPathNs / 1e6;
        state.counters["openssl_dgst_ms"] = r.medianBaselineNs / 1e6;
    }
    state.counters["longest_gui_stall_ms"] = longestStallMs;
}
BENCHMARK(BM_Install300MB)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runQtBenchmarks(argc, argv, QStringLiteral("org.velmo.Velmo.*=false"));
}
