#include "rendering/mermaid/MermaidResult.h"

#include <QVariantMap>
#include <algorithm>

namespace velmo {

namespace {
double heightOf(const QVariantMap& body)
{
    const QVariant value = body.value(QStringLiteral("height"));
    bool isNumber = false;
    const double height = value.toDouble(&isNumber);
    const bool numeric = value.isValid() && isNumber && value.typeId() != QMetaType::QString;
    return numeric ? height : kMermaidDefaultHeight;
}
} // namespace

std::optional<MermaidResult> decodeMermaidResult(const QVariant& body)
{
    if (body.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = body.toMap();
    MermaidResult result;
    const QVariant svg = map.value(QStringLiteral("svg"));
    if (svg.typeId() == QMetaType::QString) {
        result.ok = true;
        result.svg = svg.toString();
        result.height = std::max(heightOf(map), kMermaidMinimumHeight);
        return result;
    }
    const QVariant error = map.value(QStringLiteral("error"));
    result.error = error.typeId() == QMetaType::QString ? error.toString() : QStringLiteral("Unknown error");
    return result;
}

} // namespace velmo
