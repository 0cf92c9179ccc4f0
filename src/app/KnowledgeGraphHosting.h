#pragma once
// The knowledge graph panel in the app: its window maker on the panel service,
// one panel state for the window's whole life (the graph and its layout go on
// across hide and show), and "Open in Graph", which hands the entity to the
// show so the panel selects it from its first frame.
#include <QPointer>
#include <QString>

class QQmlEngine;

namespace velmo {

class KnowledgeGraphPanel;
class PanelWindowService;

class KnowledgeGraphHosting {
public:
    explicit KnowledgeGraphHosting(QQmlEngine& engine);
    ~KnowledgeGraphHosting();

    // Registers the graph's maker on the service's factory.
    void install(PanelWindowService& service);
    // Shows the graph with the entity selected, then tells the app (a shown
    // graph follows the notification too).
    void openEntityInGraph(PanelWindowService* service, const QString& entityId);
    // The panel state of the graph window; null until made and after teardown.
    KnowledgeGraphPanel* panel() const;

private:
    QQmlEngine& m_engine;
    QPointer<KnowledgeGraphPanel> m_panel;
};

} // namespace velmo
