#pragma once
// The panel frames' arrangement and the panels' visual theme, stored by their case names.
#include <QObject>
#include <QString>
#include <optional>

namespace velmo {

// The views read these through the meta-object system (AppearanceEnums.PanelLayout.compact).
inline namespace AppearanceEnums {
Q_NAMESPACE
enum class PanelLayout { fullHeight, compact, docked, zen, spotlight };
Q_ENUM_NS(PanelLayout)
enum class LayoutStyle { deepOcean, liquidGlass, matrix, solidSnake, roseGold, neutralGlass };
Q_ENUM_NS(LayoutStyle)
} // namespace AppearanceEnums

QString rawValue(PanelLayout layout);
std::optional<PanelLayout> panelLayoutFromRaw(const QString& raw);
// The layout hotkey's cycle: fullHeight, zen, spotlight, docked, back; compact goes to fullHeight.
PanelLayout nextInHotkeyCycle(PanelLayout layout);

QString rawValue(LayoutStyle style);
std::optional<LayoutStyle> layoutStyleFromRaw(const QString& raw);

} // namespace velmo
