#include "app/KnowledgeGraphHosting.h"

#include "app/HostedPanel.h"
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
        auto [window, panel] = makeHostedPanel<KnowledgeGraphPanel>(m_engine, request, kContent);
        if (!panel)
            return std::move(window);
        // One state for the window's life: a show goes on with the same graph
        // and layout, which pauses while the window is hidden.
        m_panel = panel;
        panel->setReadsOnWorker(true);
        QObject::connect(window->window(), &QWindow::visibleChanged, panel, &KnowledgeGraphPanel::setShown);
        QPointer<PanelWindowService> panels = request.service;
        QObject::connect(panel, &KnowledgeGraphPanel::closeRequested, panel, [panels] {
            if (panels)
                panels->hideKnowledgeGraphPanel();
        });
        followMemoryEnvironment(panel, request.environment);
        return std::move(window);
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
