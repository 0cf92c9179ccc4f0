// A 60 s room turn through our recogniser thread against the reference
// decoder, pocketsphinx_continuous -infile, on the same audio in one run.
// Reports both wall times, their ratio (goal: at most 1.1) and the longest
// stall of the GUI thread (a 1 ms timer's largest gap; goal: under 50 ms)
// while our turn runs. The audio is a recorded sentence repeated when
// pocketsphinx-testdata is installed, else low noise.
#include "support/QtBenchmarkMain.h"
#include "speech/PocketSphinxRecognizer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <random>

using namespace velmo;

namespace {

constexpr int kRate = 16000;
constexpr int kSeconds = 60;

std::vector<std::int16_t> benchAudio()
{
    std::vector<std::int16_t> pcm;
    QFile sentence(QStringLiteral("/usr/share/pocketsphinx/test/data/goforward.raw"));
    if (sentence.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = sentence.readAll();
        const auto* samples = reinterpret_cast<const std::int16_t*>(bytes.constData());
        while (pcm.size() < std::size_t(kRate * kSeconds))
            pcm.insert(pcm.end(), samples, samples + bytes.size() / 2);
        pcm.resize(std::size_t(kRate * kSeconds));
        return pcm;
    }
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-60, 60);
    pcm.resize(std::size_t(kRate * kSeconds));
    for (std::int16_t& sample : pcm)
        sample = std::int16_t(noise(random));
    return pcm;
}

bool writeWav(const QString& path, const std::vector<std::int16_t>& pcm)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    auto u32 = [&](quint32 v) { file.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](quint16 v) { file.write(reinterpret_cast<const char*>(&v), 2); };
    const quint32 bytes = quint32(pcm.size() * 2);
    file.write("RIFF"); u32(36 + bytes); file.write("WAVEfmt "); u32(16); u16(1); u16(1); u32(kRate); u32(kRate * 2); u16(2); u16(16);
    file.write("data"); u32(bytes);
    file.write(reinterpret_cast<const char*>(pcm.data()), qint64(bytes));
    return true;
}

void BM_RoomTurn(benchmark::State& state)
{
    const SpeechModelFiles files = SpeechModelFiles::forLocale(QStringLiteral("en"));
    const QString reference = QStandardPaths::findExecutable(QStringLiteral("pocketsphinx_continuous"));
    if (!files.exist()) {
        state.SkipWithError("needs pocketsphinx-en-us");
        return;
    }
    const std::vector<std::int16_t> pcm = benchAudio();
    QTemporaryDir dir;
    const QString wav = dir.filePath(QStringLiteral("turn.wav"));
    writeWav(wav, pcm);
    for (auto _ : state) {
        PocketSphinxRecognizer recognizer(files);
        std::vector<AudioBlock> blocks;
        for (std::size_t offset = 0; offset < pcm.size(); offset += 1365) {
            AudioBlock block;
            for (std::size_t i = offset; i < std::min(pcm.size(), offset + 1365); ++i)
                block.samples.push_back(float(pcm[i]) / 32768.0f);
            blocks.push_back(std::move(block));
        }
        QEventLoop loop;
        QObject::connect(&recognizer, &SpeechRecognizer::result, &loop, [&](quint64, const QString&, bool final) {
            if (final)
                loop.quit();
        });
        QObject::connect(&recognizer, &SpeechRecognizer::failed, &loop, [&] { loop.quit(); });
        QElapsedTimer gap;
        qint64 longestStall = 0;
        QTimer tick;
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longestStall = std::max(longestStall, gap.restart());
        });
        QElapsedTimer ours;
        ours.start();
        gap.start();
        tick.start();
        // The first begin loads the model, as the reference loads it on each run.
        const quint64 generation = recognizer.begin(false);
        for (const AudioBlock& block : blocks)
            recognizer.feed(generation, block);
        recognizer.end(generation);
        loop.exec();
        const double oursMs = double(ours.elapsed());
        tick.stop();

        state.counters["ours_ms"] = oursMs;
        state.counters["gui_longest_stall_ms"] = double(longestStall);
        if (reference.isEmpty()) {
            state.SetLabel("pocketsphinx_continuous (Debian pocketsphinx) is not installed: no reference time");
            continue;
        }
        QElapsedTimer theirs;
        theirs.start();
        QProcess process;
        process.start(reference, {QStringLiteral("-infile"), wav, QStringLiteral("-hmm"), files.acousticModel,
                                     QStringLiteral("-lm"), files.languageModel, QStringLiteral("-dict"), files.dictionary,
                                     QStringLiteral("-logfn"), QStringLiteral("/dev/null")});
        if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            state.SkipWithError("pocketsphinx_continuous did not decode the audio");
            return;
        }
        const double theirsMs = double(theirs.elapsed());
        const double ratio = theirsMs > 0 ? oursMs / theirsMs : 0;
        state.counters["reference_ms"] = theirsMs;
        state.counters["time_vs_reference"] = ratio;
        state.SetLabel(QStringLiteral("ours %1 ms, pocketsphinx_continuous %2 ms, ratio %3 (goal <= 1.1: %4), GUI stall %5 ms (goal < 50)")
                           .arg(oursMs, 0, 'f', 0)
                           .arg(theirsMs, 0, 'f', 0)
                           .arg(ratio, 0, 'f', 3)
                           .arg(ratio <= 1.1 ? QStringLiteral("met") : QStringLiteral("missed"))
                           .arg(longestStall)
                           .toStdString());
    }
}
BENCHMARK(BM_RoomTurn)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    return runQtBenchmarks(argc, argv, QStringLiteral("org.velmo.Velmo.*=false"));
}
