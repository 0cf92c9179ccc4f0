// Pictures a remote server sends for an avatar or a logo: the first two bytes
// are the size the view asks for (1 to 256 on each side; 0 0 asks for the
// picture's own size), the rest is the body.
#include "FuzzTarget.h"
#include "ui/controls/RemotePicture.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>

namespace {

void startApplication()
{
    static const bool started = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_remote_images";
        static char* argv[] = {name, nullptr};
        static QGuiApplication app(argc, argv);
        return true;
    }();
    (void)started;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace velmo;
    if (size < 2)
        return 0;
    startApplication();
    const QSize requested = data[0] == 0 && data[1] == 0 ? QSize() : QSize(data[0] + 1, data[1] + 1);
    const QByteArray body = fuzz::bytesOf(data + 2, size - 2);
    const RemotePicture picture = RemotePicture::decode(body, requested);
    fuzz::require(picture.image.isNull() != picture.error.isEmpty(), "a picture or a reason");
    if (picture.image.isNull())
        return 0;
    QBuffer buffer;
    buffer.setData(body);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    fuzz::require(!format.startsWith("svg"), "an SVG is never drawn", format);
    const qint64 area = qint64(picture.image.width()) * picture.image.height();
    const qint64 bound = requested.isValid()
        ? std::max<qint64>(qint64(RemotePicture::kMaxAreaOverRequest) * requested.width() * requested.height(), 1)
        : RemotePicture::kMaxSourcePixels;
    fuzz::require(area <= bound, "a picture is never much larger than asked for",
                  QByteArray::number(picture.image.width()) + "x" + QByteArray::number(picture.image.height()));
    return 0;
}
