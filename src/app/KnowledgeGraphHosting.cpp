#include "app/KnowledgeGraphHosting.h"

#include "app/environment/AppEnvironment.h"
#include "core/NotificationHub.h"
#include "memory/ui/KnowledgeGraphPanel.h"
#include "shell/PanelWindowService.h"
#include "shell/QmlPanelWindow.h"

namespace velmo {

namespace {
const QUrl kContent(QStringLiteral("qrc:/qt/qml/Velmo/Memory/KnowledgeGraphPanelView.qml"));
} // namespace

KnowledgeGraphHosting::KnowledgeGraphHosting(QQmlEngine& engine) : m_engine(engine) {}

KnowledgeGraphHosting::~KnowledgeGraphHosting() = default;

KnowledgeGraphPanel* KnowledgeGraphHosting::panel() const
{
    return m_panel.data();
}

void KnowledgeGraphHosting::install(PanelWindowService& service)
{
    service.windowFactory().setMaker(PanelType::knowledgeGraph, [this](const PanelWindowRequest& request) {
        auto* panel = new KnowledgeGraphPanel;
        auto window = std::make_unique<QmlPanelWindow>(m_engine, request.kind, request.service, kContent,
            QVariantMap{{QStringLiteral("panel"), QVariant::fromValue(panel)}}, request.frame);
        if (!window->window()) {
            delete panel;
            return window;
        }
        // One state for the window's life: a show goes on with the same graph
        // and layout, which pauses while the window is hidden.
        panel->setParent(window->window());
        m_panel = panel;
        QObject::connect(window->window(), &QWindow::visibleChanged, panel, &KnowledgeGraphPanel::setShown);
        QPointer<PanelWindowService> panels = request.service;
        QObject::connect(panel, &KnowledgeGraphPanel::closeRequested, panel, [panels] {
            if (panels)
                panels->hideKnowledgeGraphPanel();
        });
        if (auto* environment = qobject_cast<AppEnvironment*>(request.environment)) {
            const auto follow = [panel, environment] {
                panel->setService(environment->memoryService());
                panel->setLayoutStyle(environment->layoutStyle());
            };
            follow();
            QObject::connect(environment, &AppEnvironment::memoryServiceChanged, panel, follow);
            QObject::connect(environment, &AppEnvironmentSettings::layoutStyleChanged, panel, follow);
        }
        return window;
    });
}

void KnowledgeGraphHosting::openEntityInGraph(PanelWindowService* service, const QString& entityId)
{
    if (service) {
        service->showKnowledgeGraphPanel();
        if (m_panel)
            m_panel->selectNode(entityId);
    }
    NotificationHub::shared().post(QStringLiteral("memoryInspectorOpenEntity"), entityId);
}

} // namespace velmo
