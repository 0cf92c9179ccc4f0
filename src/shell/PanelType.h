#pragma once
// The kinds of floating panel; each window keeps its kind for life.
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmo {

// The views read these through the meta-object system (PanelEnums.PanelType.browser).
inline namespace PanelEnums {
Q_NAMESPACE
QML_ELEMENT
enum class PanelType { chat, project, browser, analysis, library, calendar, memoryInspector, knowledgeGraph };
Q_ENUM_NS(PanelType)
} // namespace PanelEnums

inline constexpr PanelType kAllPanelTypes[] = {PanelType::chat, PanelType::project, PanelType::browser,
    PanelType::analysis, PanelType::library, PanelType::calendar, PanelType::memoryInspector, PanelType::knowledgeGraph};

} // namespace velmo
