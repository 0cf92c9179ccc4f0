#include "browser/FrameLook.h"

namespace velmo {

FrameLook frameLookOf(const QImage& image)
{
    if (image.isNull())
        return FrameLook::partial;
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    const QRgb first = pixels.pixel(0, 0);
    bool oneColour = true;
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                return FrameLook::partial;
            oneColour = oneColour && line[x] == first;
        }
    }
    return oneColour ? FrameLook::oneColour : FrameLook::content;
}

} // namespace velmo
