// Our block parser plus inline formatter against cmark-gfm (with the table,
// strikethrough and autolink extensions) on the same 1 MB of chat-like
// Markdown, in MB/s, ending with the ratio ours / cmark-gfm.
#include "support/BenchmarkRun.h"
#include "support/MachineLoad.h"
#include "rendering/InlineFormatter.h"
#include "rendering/MarkdownBlockParser.h"

#include <benchmark/benchmark.h>
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <QCoreApplication>
#include <QRandomGenerator>

#include <iostream>
#include <map>

using namespace velmo;

namespace {

// One agent answer: headings, paragraphs with inline markup, lists, a quote,
// a table and a fenced code block, varied by a fixed random sequence.
QString chatAnswer(QRandomGenerator& random, int n)
{
    QString text;
    text += QStringLiteral("## Step %1: update the `config` loader\n\n").arg(n);
    text += QStringLiteral("The **parser** reads `settings.json` and falls back to *defaults* when a key is missing; "
                           "see [the docs](https://example.org/docs/%1) and the notes in __README__.\n"
                           "It keeps snake_case_names as written and handles 2 * 3 * 4 in prose.\n\n").arg(n);
    const int items = 2 + int(random.bounded(4));
    for (int i = 1; i <= items; ++i)
        text += QStringLiteral("%1. Change `item_%2` so that it **returns** early\n").arg(i).arg(i);
    text += QStringLiteral("\n- a bullet with [a link](https://example.org/%1)\n- another *bullet*\n\n").arg(n);
    text += QStringLiteral("> Note: the `cache` is keyed by the text itself.\n\n");
    if (random.bounded(2) == 0) {
        text += QStringLiteral("| File | Lines | Status |\n|:---|---:|:-:|\n");
        for (int row = 0; row < 4; ++row)
            text += QStringLiteral("| `src/file_%1.cpp` | %2 | **ok** |\n").arg(row).arg(random.bounded(1000));
        text += u'\n';
    }
    text += QStringLiteral("```cpp\nint main() {\n    return compute(%1) * 2; // **not bold**\n}\n```\n\n").arg(n);
    return text;
}

const QString& corpus()
{
    static const QString text = [] {
        QRandomGenerator random(42);
        QString all;
        qsizetype bytes = 0;
        for (int n = 0; bytes < 1024 * 1024; ++n) {
            const QString answer = chatAnswer(random, n);
            bytes += answer.toUtf8().size();
            all += answer;
        }
        return all;
    }();
    return text;
}

const QByteArray& corpusUtf8()
{
    static const QByteArray bytes = corpus().toUtf8();
    return bytes;
}

std::size_t formatBlocks(const QList<MarkdownBlock>& blocks)
{
    std::size_t runs = 0;
    for (const MarkdownBlock& block : blocks) {
        switch (block.kind) {
        case MarkdownBlockKind::codeBlock:
        case MarkdownBlockKind::horizontalRule:
            break;
        case MarkdownBlockKind::table:
            for (const QString& cell : block.table.headers)
                runs += formatInlineMarkdown(cell).size();
            for (const QStringList& row : block.table.rows) {
                for (const QString& cell : row)
                    runs += formatInlineMarkdown(cell).size();
            }
            break;
        default:
            runs += formatInlineMarkdown(block.content).size();
        }
    }
    return runs;
}

void ours(benchmark::State& state)
{
    const QString& text = corpus();
    for (auto _ : state) {
        const QList<MarkdownBlock> blocks = parseMarkdownBlocks(text);
        benchmark::DoNotOptimize(formatBlocks(blocks));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * corpusUtf8().size());
}

void cmarkGfm(benchmark::State& state)
{
    cmark_gfm_core_extensions_ensure_registered();
    const QByteArray& bytes = corpusUtf8();
    for (auto _ : state) {
        cmark_parser* parser = cmark_parser_new(CMARK_OPT_DEFAULT);
        for (const char* name : {"table", "strikethrough", "autolink"})
            cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
        cmark_parser_feed(parser, bytes.constData(), bytes.size());
        cmark_node* document = cmark_parser_finish(parser);
        benchmark::DoNotOptimize(document);
        cmark_node_free(document);
        cmark_parser_free(parser);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

// Prints the runs as usual and remembers each one's bytes per second.
class RatioReporter : public ErrorCountingReporter {
public:
    std::map<std::string, double> bytesPerSecond;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end())
                bytesPerSecond[run.benchmark_name()] = it->second;
        }
        ErrorCountingReporter::ReportRuns(runs);
    }
};

} // namespace

BENCHMARK(ours)->Name("markdown/ours_blocks_plus_inline")->Unit(benchmark::kMillisecond);
BENCHMARK(cmarkGfm)->Name("markdown/cmark_gfm")->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    addMachineLoadContext();
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double oursRate = reporter.bytesPerSecond["markdown/ours_blocks_plus_inline"];
    const double cmarkRate = reporter.bytesPerSecond["markdown/cmark_gfm"];
    std::cout << "corpus: " << corpusUtf8().size() << " bytes\n";
    if (oursRate > 0 && cmarkRate > 0) {
        std::cout << "ours: " << oursRate / 1e6 << " MB/s, cmark-gfm: " << cmarkRate / 1e6 << " MB/s, ratio ours/cmark-gfm: "
                  << oursRate / cmarkRate << "x\n";
    }
    benchmark::Shutdown();
    return exitStatusOf(reporter);
}
