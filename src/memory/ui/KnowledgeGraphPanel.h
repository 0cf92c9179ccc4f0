#pragma once
// The knowledge graph panel's state, made once per panel window and kept
// across hide and show: the view model, the force layout stepping on its own
// thread, the viewport, the type chips and the selected entity's card. The
// layout pauses while the panel is hidden, so a show goes on from where the
// graph was. Main thread only (the worker's frames arrive as a signal).
#include "core/PanelLayout.h"
#include "memory/ui/KnowledgeGraphViewModel.h"
#include "ui/controls/RecordRowModel.h"
#include "memory/ui/graph/ForceLayoutWorker.h"
#include "memory/ui/graph/GraphViewport.h"

#include <QColor>
#include <QObject>
#include <memory>

namespace velmo {

class KnowledgeGraphPanel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the panel window service")
    Q_PROPERTY(velmo::KnowledgeGraphViewModel* viewModel READ viewModel CONSTANT)
    Q_PROPERTY(velmo::RecordRowModel* chips READ chips CONSTANT)
    Q_PROPERTY(velmo::RecordRowModel* infoRows READ infoRows CONSTANT)
    Q_PROPERTY(bool hasFilters READ hasFilters NOTIFY chipsChanged)
    Q_PROPERTY(bool hasInfo READ hasInfo NOTIFY infoChanged)
    Q_PROPERTY(QString infoId READ infoId NOTIFY infoChanged)
    Q_PROPERTY(QString infoTypeName READ infoTypeName NOTIFY infoChanged)
    Q_PROPERTY(QColor infoColor READ infoColor NOTIFY infoChanged)
    Q_PROPERTY(double translationX READ translationX NOTIFY viewportChanged)
    Q_PROPERTY(double translationY READ translationY NOTIFY viewportChanged)
    Q_PROPERTY(double scale READ scale WRITE setScale NOTIFY viewportChanged)
    Q_PROPERTY(int viewportWrites READ viewportWrites NOTIFY viewportChanged)
    Q_PROPERTY(velmo::LayoutStyle layoutStyle READ layoutStyle NOTIFY styleChanged)
    Q_PROPERTY(QColor linkColor READ linkColor NOTIFY styleChanged)
    Q_PROPERTY(int colorRevision READ colorRevision NOTIFY colorsChanged)
    Q_PROPERTY(bool shown READ isShown NOTIFY shownChanged)
    // What the graph cannot show at once yet: a large graph still being laid
    // out, links left out at this zoom. Empty when everything shows.
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressChanged)

public:
    static constexpr int infoRowLimit = 5;
    // From this many nodes the layout takes seconds to spread, and says so.
    static constexpr int largeGraphNodes = 1000;

    explicit KnowledgeGraphPanel(MemoryRefreshTimer* timer = nullptr, QObject* parent = nullptr);
    ~KnowledgeGraphPanel() override;

    // The service may arrive after the panel is made; none keeps what is shown.
    void setService(MemoryService* service);
    // The app reads the graph on a worker of its own, made with each service;
    // without it the store is read in place.
    void setReadsOnWorker(bool onWorker) { m_readsOnWorker = onWorker; }
    MemoryService* service() const { return m_service; }
    void setLayoutStyle(LayoutStyle style);
    LayoutStyle layoutStyle() const { return m_style; }

    KnowledgeGraphViewModel* viewModel() const { return m_viewModel; }
    RecordRowModel* chips() const { return m_chips; }
    RecordRowModel* infoRows() const { return m_infoRows; }
    ForceLayoutWorker& layout() { return *m_layout; }
    const GraphViewport& viewport() const { return m_viewport; }
    double translationX() const { return m_viewport.translationX; }
    double translationY() const { return m_viewport.translationY; }
    double scale() const { return m_viewport.scale; }
    void setScale(double scale);
    int viewportWrites() const { return m_viewportWrites; }
    Q_INVOKABLE void setTranslation(double x, double y);

    bool hasFilters() const { return !m_viewModel->selectedTypeFilters().isEmpty(); }
    bool hasInfo() const { return m_info.has_value(); }
    QString infoId() const { return m_info ? m_info->id : QString(); }
    QString infoTypeName() const { return m_info ? m_info->typeName : QString(); }
    QColor infoColor() const { return m_info ? typeColor(m_info->typeName) : QColor(); }
    QColor linkColor() const;
    int colorRevision() const { return m_colorRevision; }
    Q_INVOKABLE QColor typeColor(const QString& typeName) const;
    bool isShown() const { return m_shown; }
    QString progressText() const { return m_progressText; }
    // How many links on the canvas the last frame left out (the canvas tells).
    void setLinksLeftOut(int count);

    // The detail card's rows of an entity: its first attributes by name, with their value text.
    static QList<RecordRow> infoRowsOf(const MemoryEntity& entity);

    // The panel came on screen (reload, layout runs) or left it (layout pauses).
    void setShown(bool shown);
    // The entity to select; the panel holds it from its first frame on.
    Q_INVOKABLE void selectNode(const QString& id);

    Q_INVOKABLE void reload();
    Q_INVOKABLE void resetView();
    // One scroll step of `delta`; false when the scale stays as it is.
    Q_INVOKABLE bool zoomStep(double delta);
    Q_INVOKABLE bool wheel(double pixelDeltaY, double angleDeltaY) { return zoomStep(wheelDelta(pixelDeltaY, angleDeltaY)); }
    Q_INVOKABLE void close() { emit closeRequested(); }

signals:
    void chipsChanged();
    void infoChanged();
    void viewportChanged();
    void styleChanged();
    void colorsChanged();
    void shownChanged();
    void progressChanged();
    void closeRequested();
    // The layout published a new frame (queued from its thread).
    void layoutAdvanced();

private:
    void followGraph();
    void publishChips();
    void publishInfo();
    void writeViewport(const GraphViewport& next);
    void updateProgress();

    MemoryService* m_service = nullptr;
    LayoutStyle m_style = LayoutStyle::deepOcean;
    KnowledgeGraphViewModel* m_viewModel;
    RecordRowModel* m_chips;
    RecordRowModel* m_infoRows;
    std::unique_ptr<ForceLayoutWorker> m_layout;
    GraphViewport m_viewport;
    int m_viewportWrites = 0;
    int m_colorRevision = 0;
    bool m_shown = false;
    bool m_readsOnWorker = false;
    // A search changed: the graph it finds is brought into view when it comes.
    bool m_fitOnNextGraph = false;
    std::optional<MemoryEntity> m_info;
    int m_linksLeftOut = 0;
    QString m_progressText;
};

} // namespace velmo
