// Replays saved inputs through the target: every file of the folders (or the
// files) named on the command line. A folder that does not exist is skipped,
// since a target has reproducers only once it has found a fault.
#include "FuzzTarget.h"
#include "support/TestWatchdog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace {

QStringList inputsOf(const QString& path)
{
    const QFileInfo info(path);
    if (info.isFile())
        return {path};
    QStringList files;
    for (const QFileInfo& entry : QDir(path).entryInfoList(QDir::Files, QDir::Name))
        files.append(entry.filePath());
    return files;
}

} // namespace

int main(int argc, char** argv)
{
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const QString path = QString::fromLocal8Bit(argv[i]);
        const velmo::test::Step listing(QStringLiteral("replaying the inputs of ") + path); // between its inputs too
        for (const QString& file : inputsOf(path)) {
            // Each input is a step, from its read to the end of its replay.
            const velmo::test::Step step(QStringLiteral("replaying ") + file);
            QFile input(file);
            if (!input.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "replay: cannot read %s\n", qPrintable(file));
                return 1;
            }
            const QByteArray bytes = input.readAll();
            std::printf("replay: %s\n", qPrintable(file));
            std::fflush(stdout);
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
            ++replayed;
        }
    }
    std::printf("replay: %d inputs\n", replayed);
    // A target without any input means a missing corpus, not a passing one.
    return replayed > 0 ? 0 : 1;
}
