#pragma once
// The panel frames' arrangement and the panels' visual theme, stored by their case names.
#include <QString>
#include <optional>

namespace velmo {

enum class PanelLayout { fullHeight, compact, docked, zen, spotlight };
QString rawValue(PanelLayout layout);
std::optional<PanelLayout> panelLayoutFromRaw(const QString& raw);
// The layout hotkey's cycle: fullHeight, zen, spotlight, docked, back; compact goes to fullHeight.
PanelLayout nextInHotkeyCycle(PanelLayout layout);

enum class LayoutStyle { deepOcean, liquidGlass, matrix, solidSnake, roseGold, neutralGlass };
QString rawValue(LayoutStyle style);
std::optional<LayoutStyle> layoutStyleFromRaw(const QString& raw);

} // namespace velmo
