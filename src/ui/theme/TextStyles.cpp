#include "ui/theme/TextStyles.h"

namespace velmo {

QFont font(TextStyle style)
{
    QFont f;
    f.setPixelSize(style.pixelSize);
    f.setWeight(style.weight);
    return f;
}

} // namespace velmo
