// The agent output path (line splitting, parsing, the message stream and the
// conversion to chat messages) on the recorded tool outputs, against
// QJsonDocument::fromJson alone on the same lines.
#include "support/QtBenchmarkMain.h"
#include "support/RatioRounds.h"
#include "agents/providers/AIMessageStream.h"
#include "agents/providers/ClaudeService.h"
#include "agents/providers/CodexService.h"
#include "model/RichMessage.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

using namespace velmo;

namespace {

constexpr int kCopies = 50; // the fixtures are short: each round reads them this many times

QByteArray recordedOutput(const QString& tool)
{
    QByteArray all;
    const QDir folder(QStringLiteral(VELMO_BENCH_SOURCE_DIR "/tests/agents/providers/fixtures/") + tool);
    for (const QString& name : folder.entryList({QStringLiteral("*.jsonl")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            all += file.readAll();
        if (!all.endsWith('\n'))
            all += '\n';
    }
    QByteArray copies;
    for (int i = 0; i < kCopies; ++i)
        copies += all;
    return copies;
}

qsizetype countLines(const QByteArray& output)
{
    qsizetype lines = 0;
    for (const QByteArray& line : output.split('\n'))
        lines += line.trimmed().isEmpty() ? 0 : 1;
    return lines;
}

void parseAlone(const QByteArray& output)
{
    for (const QByteArray& line : output.split('\n'))
        if (!line.isEmpty())
            benchmark::DoNotOptimize(QJsonDocument::fromJson(line));
}

// Feeds the output in reads of 4 KiB, as a pipe delivers it, and drains the
// stream after each read, as the app's reader does on the event loop's next
// turn (a reader that falls behind by the whole output is not the app's case).
void ingest(BaseAIService& service, AIMessageStream& stream, const QByteArray& output)
{
    constexpr qsizetype kRead = 4096;
    for (qsizetype at = 0; at < output.size(); at += kRead) {
        service.handleOutputData(output.mid(at, kRead));
        while (auto message = stream.takeNext())
            benchmark::DoNotOptimize(RichMessage::fromAIMessage(*message));
    }
}

template <typename Service>
void ingestionBenchmark(benchmark::State& state, const QString& tool)
{
    const QByteArray output = recordedOutput(tool);
    Service service;
    const auto stream = service.messageStream();
    for (auto _ : state) {
        const auto result =
            runRatioRounds(31, [&] { ingest(service, *stream, output); }, [&] { parseAlone(output); });
        reportSpeed(state, result, int(countLines(output)));
    }
}

void BM_ClaudeOutputVsFromJson(benchmark::State& state) { ingestionBenchmark<ClaudeService>(state, QStringLiteral("claude")); }
void BM_CodexOutputVsFromJson(benchmark::State& state) { ingestionBenchmark<CodexService>(state, QStringLiteral("codex")); }

BENCHMARK(BM_ClaudeOutputVsFromJson)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CodexOutputVsFromJson)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // Log lines of the services would be measured too.
    return runQtBenchmarks(argc, argv, QStringLiteral("org.velmo.Velmo.*=false"));
}
