// The agent tool's output bytes split into lines: fed in chunks whose sizes the
// input's first bytes choose, the lines must be those of feeding it whole.
#include "FuzzTarget.h"
#include "agents/providers/OutputLineSplitter.h"

namespace {

// A small cap, so that over-long lines are dropped often enough to matter.
constexpr qsizetype kCap = 64;

QStringList linesOf(const QByteArray& output, const QList<qsizetype>& chunkSizes, int& dropped)
{
    velmo::OutputLineSplitter splitter(kCap);
    QStringList lines;
    qsizetype at = 0;
    for (qsizetype i = 0; at < output.size(); ++i) {
        const qsizetype chunk = chunkSizes.isEmpty() ? output.size() : chunkSizes[i % chunkSizes.size()];
        lines += splitter.append(output.mid(at, chunk));
        at += chunk;
    }
    lines += splitter.flush();
    dropped = splitter.droppedLines();
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace velmo::fuzz;
    const QByteArray input = bytesOf(data, size);
    // Up to four chunk sizes (1..16 bytes each), then the output itself.
    const qsizetype header = std::min<qsizetype>(4, input.size());
    QList<qsizetype> chunkSizes;
    for (qsizetype i = 0; i < header; ++i)
        chunkSizes.append(1 + (static_cast<unsigned char>(input[i]) % 16));
    const QByteArray output = input.mid(header);

    int droppedWhole = 0;
    int droppedInChunks = 0;
    const QStringList whole = linesOf(output, {}, droppedWhole);
    const QStringList chunked = linesOf(output, chunkSizes, droppedInChunks);
    require(whole == chunked, "chunked lines equal whole lines", whole.join('|').toUtf8() + " vs " + chunked.join('|').toUtf8());
    require(droppedWhole == droppedInChunks, "chunked drops equal whole drops");
    static const QRegularExpression notBlank(QStringLiteral("[^ \\t]"));
    for (const QString& line : whole) {
        require(!line.contains(QLatin1Char('\n')), "no line holds a line feed");
        require(line.contains(notBlank), "no blank line");
        require(line.toUtf8().size() <= kCap, "no line beyond the cap");
    }
    return 0;
}
