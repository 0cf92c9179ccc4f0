#pragma once
// A QML panel window that shows one panel object as its "panel" property,
// and the memory panels' tie to the app environment.
#include "app/environment/AppEnvironment.h"
#include "shell/PanelWindowService.h"
#include "shell/QmlPanelWindow.h"

#include <memory>

namespace velmo {

template <typename Panel>
struct HostedPanel {
    std::unique_ptr<QmlPanelWindow> window;
    Panel* panel = nullptr; // null when the window could not be made
};

// The panel lives as long as its window; a window that cannot be made
// takes no panel with it.
template <typename Panel>
HostedPanel<Panel> makeHostedPanel(QQmlEngine& engine, const PanelWindowRequest& request, const QUrl& content)
{
    auto* panel = new Panel;
    auto window = std::make_unique<QmlPanelWindow>(engine, request.kind, request.service, content,
        QVariantMap{{QStringLiteral("panel"), QVariant::fromValue(panel)}}, request.frame);
    if (!window->window()) {
        delete panel;
        return {std::move(window), nullptr};
    }
    panel->setParent(window->window());
    return {std::move(window), panel};
}

// Keeps a memory panel on the environment's memory service and layout style.
template <typename Panel>
void followMemoryEnvironment(Panel* panel, QObject* environmentObject)
{
    auto* environment = qobject_cast<AppEnvironment*>(environmentObject);
    if (!environment)
        return;
    const auto follow = [panel, environment] {
        panel->setService(environment->memoryService());
        panel->setLayoutStyle(environment->layoutStyle());
    };
    follow();
    QObject::connect(environment, &AppEnvironment::memoryServiceChanged, panel, follow);
    QObject::connect(environment, &AppEnvironmentSettings::layoutStyleChanged, panel, follow);
}

} // namespace velmo
