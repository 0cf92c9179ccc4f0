#include "core/PanelLayout.h"

#include <array>

namespace velmo {
namespace {

constexpr std::array<const char*, 5> kLayouts{"fullHeight", "compact", "docked", "zen", "spotlight"};
constexpr std::array<const char*, 6> kStyles{"deepOcean", "liquidGlass", "matrix", "solidSnake", "roseGold", "neutralGlass"};

template <typename Enum, size_t N>
std::optional<Enum> fromRaw(const std::array<const char*, N>& names, const QString& raw)
{
    for (size_t i = 0; i < N; ++i) {
        if (raw == QLatin1String(names[i]))
            return Enum(i);
    }
    return std::nullopt;
}

} // namespace

QString rawValue(PanelLayout layout) { return QString::fromLatin1(kLayouts[size_t(layout)]); }
std::optional<PanelLayout> panelLayoutFromRaw(const QString& raw) { return fromRaw<PanelLayout>(kLayouts, raw); }

PanelLayout nextInHotkeyCycle(PanelLayout layout)
{
    switch (layout) {
    case PanelLayout::fullHeight: return PanelLayout::zen;
    case PanelLayout::zen: return PanelLayout::spotlight;
    case PanelLayout::spotlight: return PanelLayout::docked;
    case PanelLayout::docked: return PanelLayout::fullHeight;
    case PanelLayout::compact: return PanelLayout::fullHeight;
    }
    return PanelLayout::fullHeight;
}

QString rawValue(LayoutStyle style) { return QString::fromLatin1(kStyles[size_t(style)]); }
std::optional<LayoutStyle> layoutStyleFromRaw(const QString& raw) { return fromRaw<LayoutStyle>(kStyles, raw); }

} // namespace velmo
