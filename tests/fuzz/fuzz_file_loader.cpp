// Files opened in the file viewer: the first byte picks the name the file is
// saved under, the rest is its content. "@DIR@" in the content names the
// target's own folder, which holds a picture and a FIFO: a file may name
// them, but the loader never blocks on one nor returns more than its caps.
#include "FuzzFolder.h"
#include "FuzzTarget.h"
#include "files/viewer/FileContentLoader.h"

#include <QGuiApplication>
#include <QImage>
#include <sys/stat.h>

namespace {

const char* const kNames[] = {"a.png", "a.svg", "a.jpg", "a.gif", "a.md", "a.json", "a.html", "a.txt", "a.pdf", "Makefile"};

void prepareFolder()
{
    static const bool ready = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_file_loader";
        static char* argv[] = {name, nullptr};
        static QGuiApplication app(argc, argv);
        QImage red(4, 4, QImage::Format_ARGB32);
        red.fill(Qt::red);
        red.save(velmo::fuzz::scratchFolder().filePath(QStringLiteral("secret.png")));
        ::mkfifo(QFile::encodeName(velmo::fuzz::scratchFolder().filePath(QStringLiteral("pipe"))).constData(), 0600);
        return true;
    }();
    (void)ready;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace velmo;
    if (size == 0)
        return 0;
    prepareFolder();
    const QString name = QString::fromLatin1(kNames[data[0] % std::size(kNames)]);
    QByteArray content = fuzz::bytesOf(data + 1, size - 1);
    content.replace("@DIR@", QFile::encodeName(fuzz::scratchFolder().path()));
    const FileLoadResult result = FileContentLoader::load(fuzz::scratchFile(name, content));
    const QImage& image = result.content.image;
    fuzz::require(image.width() <= FileContentLoader::maxImageSide && image.height() <= FileContentLoader::maxImageSide,
                  "a decoded image is within the side cap");
    fuzz::require(result.content.text.size() <= FileContentLoader::maxTextFileSize, "text is within the size cap");
    QFile::remove(fuzz::scratchFolder().filePath(name));
    return 0;
}
