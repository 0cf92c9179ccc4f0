#include "files/FileTint.h"

#include <QHash>

namespace velmo {

QColor FileTint::color(const QString& name)
{
    static const QHash<QString, QColor> table{
        {"orange", QColor(0xFF, 0x9F, 0x0A)}, {"yellow", QColor(0xFF, 0xD6, 0x0A)},
        {"purple", QColor(0xBF, 0x5A, 0xF2)}, {"pink", QColor(0xFF, 0x37, 0x5F)}, {"blue", QColor(0x0A, 0x84, 0xFF)},
        {"red", QColor(0xFF, 0x45, 0x3A)}, {"cyan", QColor(0x64, 0xD2, 0xFF)}, {"green", QColor(0x30, 0xD1, 0x58)}};
    return table.value(name, QColor::fromRgbF(1, 1, 1, 0.7f));
}

QColor FileTint::recencyColor(int recency)
{
    switch (recency) {
    case 0: return QColor::fromRgbF(0x30 / 255.f, 0xD1 / 255.f, 0x58 / 255.f, 0.9f);
    case 1: return QColor::fromRgbF(0x30 / 255.f, 0xD1 / 255.f, 0x58 / 255.f, 0.6f);
    case 2: return QColor::fromRgbF(1, 1, 1, 0.4f);
    case 3: return QColor::fromRgbF(1, 1, 1, 0.2f);
    default: return Qt::transparent;
    }
}

} // namespace velmo
