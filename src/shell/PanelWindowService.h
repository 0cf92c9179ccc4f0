#pragma once
// Owns the floating panels: makes the chat and project panels, shows and hides
// all panels together, answers the app-wide toggles of single panels, moves
// the panels when the layout changes and closes them at the end. Windows come
// from the factory's makers, so the QML windows and the feature panels plug in
// per kind. Main thread only.
#include "shell/PanelServiceLink.h"
#include "shell/PanelWindowFactory.h"
#include "shell/TilingPanels.h"
#include "core/PanelLayout.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <array>
#include <optional>
#include <vector>

namespace velmo {

class PanelEnvironment;
class WindowTilingMediator;

class PanelWindowService : public QObject, public PanelServiceLink, public TilingPanels {
    Q_OBJECT
    Q_PROPERTY(bool arePanelsVisible READ arePanelsVisible NOTIFY visibilityChanged)
    Q_PROPERTY(bool isBrowserPanelVisible READ isBrowserPanelVisible NOTIFY visibilityChanged)
    Q_PROPERTY(bool browserPanelWasVisible READ browserPanelWasVisible NOTIFY visibilityChanged)
    Q_PROPERTY(bool browserPanelUserDismissed READ browserPanelUserDismissed NOTIFY visibilityChanged)
    Q_PROPERTY(bool isAnalysisPanelVisible READ isAnalysisPanelVisible NOTIFY visibilityChanged)
    Q_PROPERTY(bool isProjectPanelVisible READ isProjectPanelVisible NOTIFY visibilityChanged)
    Q_PROPERTY(bool isLibraryPanelVisible READ isLibraryPanelVisible NOTIFY visibilityChanged)
    Q_PROPERTY(bool isCalendarPanelVisible READ isCalendarPanelVisible NOTIFY visibilityChanged)
    Q_PROPERTY(bool isMemoryInspectorVisible READ isMemoryInspectorVisible NOTIFY visibilityChanged)
    Q_PROPERTY(bool isKnowledgeGraphVisible READ isKnowledgeGraphVisible NOTIFY visibilityChanged)
    Q_PROPERTY(bool memoryInspectorWasVisible READ memoryInspectorWasVisible NOTIFY visibilityChanged)
    Q_PROPERTY(bool knowledgeGraphWasVisible READ knowledgeGraphWasVisible NOTIFY visibilityChanged)
    // The environment the panels' views bind to; null once it is gone.
    Q_PROPERTY(QObject* environment READ environmentObject NOTIFY environmentChanged)

public:
    // The available geometry of the screen the panels live on; none without a screen.
    using ScreenGeometrySource = std::function<std::optional<QRect>()>;

    explicit PanelWindowService(QObject* parent = nullptr);
    ~PanelWindowService() override;

    // Where the feature panels and the QML windows register their makers.
    PanelWindowFactory& windowFactory() { return m_factory; }
    // The primary screen's available geometry unless replaced.
    void setScreenGeometrySource(ScreenGeometrySource source) { m_screenGeometry = std::move(source); }

    bool arePanelsVisible() const { return m_arePanelsVisible; }
    bool isBrowserPanelVisible() const { return flag(PanelType::browser); }
    bool browserPanelWasVisible() const { return m_browserPanelWasVisible; }
    bool browserPanelUserDismissed() const { return m_browserPanelUserDismissed; }
    bool isAnalysisPanelVisible() const { return flag(PanelType::analysis); }
    bool isProjectPanelVisible() const { return flag(PanelType::project); }
    bool isLibraryPanelVisible() const { return flag(PanelType::library); }
    bool isCalendarPanelVisible() const { return flag(PanelType::calendar); }
    bool isMemoryInspectorVisible() const { return flag(PanelType::memoryInspector); }
    bool isKnowledgeGraphVisible() const { return flag(PanelType::knowledgeGraph); }
    bool memoryInspectorWasVisible() const { return m_memoryInspectorWasVisible; }
    bool knowledgeGraphWasVisible() const { return m_knowledgeGraphWasVisible; }

    // The panel of a kind; null until made and after teardown.
    PanelWindow* panel(PanelType kind) const { return m_panels[index(kind)].get(); }
    // Weak: null once the environment object is gone.
    PanelEnvironment* environment() const;
    QObject* environmentObject() const { return m_environmentObject.data(); }
    // Where the memory inspector and knowledge graph take their layout from;
    // held from createPanels until teardown.
    PanelEnvironment* panelEnvironment() const;
    ObjectStore* modelContainer() const { return m_modelContainer; }

    // What the environment and the delegate use.
    bool hasChatPanel() const override { return panel(PanelType::chat) != nullptr; }
    std::optional<QRect> visibleChatPanelFrame() const override;
    QWindow* chatWindow() const override
    {
        const PanelWindow* chat = panel(PanelType::chat);
        return chat ? chat->window() : nullptr;
    }
    bool hasProjectPanel() const override { return panel(PanelType::project) != nullptr; }
    bool hasBrowserPanel() const override { return panel(PanelType::browser) != nullptr; }
    void createPanels(PanelEnvironment* environment, ObjectStore* store) override;
    void createBrowserPanel() override;
    void showPanels() override;
    void hidePanels() override;
    void showBrowserPanel() override;
    void focusChatPanel() override;
    // The in-app browser comes with the browser panel's window (its maker builds it).
    BrowserBridgeDelegate* browserController() const override;
    void attachBridgeServer(BrowserBridgeServer* server) override;
    void openInActiveBrowserTab(const QUrl& url) override;
    int softResetBrowserTabs() override;
    void retireBrowserTabs(const QString& threadId) override;
    void teardown() override;

    // Single panels. None of the hide operations needs the panel to exist:
    // the flags follow in any case.
    Q_INVOKABLE void hideBrowserPanel();
    // The browser panel is to come back with the other panels when they are
    // next shown (a navigation while the panels are hidden).
    void rememberBrowserPanelForNextShow() { setRemembered(m_browserPanelWasVisible, true); }
    // Collapses the browser panel to its compact bar or restores its frame,
    // following the browser's compact flag.
    void handleBrowserCompactChange();
    std::optional<QRect> browserPanelExpandedFrame() const { return m_browserPanelExpandedFrame; }
    Q_INVOKABLE void showProjectPanel();
    Q_INVOKABLE void hideProjectPanel();
    // Shows the analysis panel, making it when needed; its content is the app's.
    Q_INVOKABLE void showAnalysisPanel();
    Q_INVOKABLE void hideAnalysisPanel();
    Q_INVOKABLE void showLibraryPanel();
    Q_INVOKABLE void hideLibraryPanel();
    Q_INVOKABLE void showCalendarPanel();
    Q_INVOKABLE void hideCalendarPanel();
    Q_INVOKABLE void showMemoryInspectorPanel();
    Q_INVOKABLE void hideMemoryInspectorPanel();
    Q_INVOKABLE void showKnowledgeGraphPanel();
    Q_INVOKABLE void hideKnowledgeGraphPanel();

    // Escape in a panel: the chat and project panels keep it; every other kind
    // is hidden through its hide operation, so its flag stays true to the
    // screen and the next toggle shows it at once.
    Q_INVOKABLE void escapePressed(velmo::PanelType kind);
    // A key press in a panel: posts Ctrl+W and Shift+Tab of the chat panel,
    // moves the keyboard to the next or previous shown panel on F6 and Shift+F6 and
    // runs Escape. True when the panel takes the key. Ctrl+W and Shift+Tab come
    // before the content (shortcuts); Escape only when the content left it.
    Q_INVOKABLE bool keyPressed(velmo::PanelType kind, int key, int modifiers);

    void applyLayout(PanelLayout layout);
    // The frames of the panels on screen: chat, project, browser, analysis,
    // library, calendar, in that order.
    QList<QRect> visiblePanelFrames() const override;
    // Raises every panel the service counts as shown, also one a window manager hid.
    void bringPanelsToFront() override;
    // Made and started with the panels; none before and after teardown.
    WindowTilingMediator* tilingMediator() const { return m_tilingMediator.get(); }

signals:
    void visibilityChanged();
    void panelsChanged();
    void environmentChanged();
    // A show of a single panel asked for, also of one already on screen.
    void panelShowRequested(velmo::PanelType kind);
    // Ctrl+Q in a panel: the app's owner quits.
    void quitRequested();

private:
    static constexpr std::size_t index(PanelType kind) { return static_cast<std::size_t>(kind); }
    bool flag(PanelType kind) const { return m_flags[index(kind)]; }
    void setFlag(PanelType kind, bool value);
    void setArePanelsVisible(bool value);
    void setRemembered(bool& field, bool value);

    QRect frameFor(PanelLayout layout, bool projectVisible, PanelType kind) const;
    PanelLayout currentLayout() const;
    PanelWindow* makePanel(PanelType kind, const QRect& frame);
    void closePanel(PanelType kind);
    void showPanel(PanelType kind);
    void hidePanel(PanelType kind);
    void showFeaturePanel(PanelType kind);
    BrowserPanelContent* browserContent() const;
    void showMemoryPanel(PanelType kind);
    // Puts the panel in its place for the layout (made there when missing), then shows it.
    // `slideIn`: the window enters from below, fading in, instead of appearing in place.
    void showPlacedPanel(PanelType kind, PanelLayout layout, bool slideIn = false);
    void moveIfShown(PanelType kind, PanelLayout layout);
    bool focusPanelAfter(PanelType kind, bool backwards);
    void replaceSidePanels();
    void showPanelsShownBeforeHide();
    void rememberAndHideMemoryPanels();
    void teardownMemoryPanels();
    void observeNotifications();
    void stopObserving();

    PanelWindowFactory m_factory;
    ScreenGeometrySource m_screenGeometry;
    std::array<std::unique_ptr<PanelWindow>, 8> m_panels;
    // Visibility per kind; the chat panel's slot is unused.
    std::array<bool, 8> m_flags{};
    bool m_arePanelsVisible = false;
    // The analysis, library and calendar panels that hidePanels hid, for the next showPanels.
    std::array<bool, 8> m_shownBeforeHide{};
    bool m_browserPanelWasVisible = false;
    bool m_browserPanelUserDismissed = false;
    bool m_memoryInspectorWasVisible = false;
    bool m_knowledgeGraphWasVisible = false;

    QPointer<QObject> m_environmentObject;
    PanelEnvironment* m_environment = nullptr;
    QPointer<QObject> m_panelEnvironmentObject;
    PanelEnvironment* m_panelEnvironment = nullptr;
    ObjectStore* m_modelContainer = nullptr;
    std::optional<QRect> m_browserPanelExpandedFrame;
    // One per observed notification, made once and removed at teardown.
    std::vector<QMetaObject::Connection> m_observers;
    std::unique_ptr<WindowTilingMediator> m_tilingMediator;
};

} // namespace velmo
