// Single panels, the layout and the frames the tiling reads.
#include "shell/PanelWindowService.h"

#include "shell/BrowserPanelContent.h"

#include "core/Log.h"
#include "core/NotificationHub.h"
#include "shell/PanelEnvironment.h"
#include "shell/PanelGeometry.h"
#include "shell/PanelKeys.h"

namespace velmo {

QRect PanelWindowService::frameFor(PanelLayout layout, bool projectVisible, PanelType kind) const
{
    return panelFrame(layout, projectVisible, kind, m_screenGeometry ? m_screenGeometry() : std::nullopt);
}

PanelLayout PanelWindowService::currentLayout() const
{
    const PanelEnvironment* env = environment();
    return env ? env->panelLayout() : PanelLayout::fullHeight;
}

PanelWindow* PanelWindowService::makePanel(PanelType kind, const QRect& frame)
{
    PanelWindowRequest request;
    request.kind = kind;
    request.frame = frame;
    request.service = this;
    request.environment = m_environmentObject.data();
    request.store = m_modelContainer;
    m_panels[index(kind)] = m_factory.make(request);
    emit panelsChanged();
    return panel(kind);
}

void PanelWindowService::closePanel(PanelType kind)
{
    std::unique_ptr<PanelWindow> window = std::move(m_panels[index(kind)]);
    if (!window)
        return;
    window->close();
    emit panelsChanged();
}

void PanelWindowService::showPanel(PanelType kind)
{
    if (PanelWindow* window = panel(kind))
        window->showWithoutActivating();
}

void PanelWindowService::hidePanel(PanelType kind)
{
    if (PanelWindow* window = panel(kind))
        window->hide();
}

void PanelWindowService::createBrowserPanel()
{
    const PanelEnvironment* env = environment();
    if (!env || panel(PanelType::browser))
        return;
    logInfo(app) << QStringLiteral("panels: creating browser panel");
    // Made for a visible project panel; it is re-placed when shown beside a hidden one.
    makePanel(PanelType::browser, frameFor(env->panelLayout(), true, PanelType::browser));
}

void PanelWindowService::showBrowserPanel()
{
    logDebug(app) << QStringLiteral("panels: showBrowserPanel called");
    if (!panel(PanelType::browser))
        createBrowserPanel();
    showPanel(PanelType::browser);
    setFlag(PanelType::browser, true);
    setRemembered(m_browserPanelUserDismissed, false);
}

void PanelWindowService::hideBrowserPanel()
{
    logDebug(app) << QStringLiteral("panels: hideBrowserPanel called");
    hidePanel(PanelType::browser);
    setFlag(PanelType::browser, false);
    setRemembered(m_browserPanelUserDismissed, true);
}

BrowserPanelContent* PanelWindowService::browserContent() const
{
    PanelWindow* browser = panel(PanelType::browser);
    return browser ? browser->browserContent() : nullptr;
}

BrowserBridgeDelegate* PanelWindowService::browserController() const
{
    BrowserPanelContent* content = browserContent();
    return content ? content->controller() : nullptr;
}

void PanelWindowService::attachBridgeServer(BrowserBridgeServer* server)
{
    if (BrowserPanelContent* content = browserContent())
        content->attachBridgeServer(server);
}

void PanelWindowService::openInActiveBrowserTab(const QUrl& url)
{
    if (BrowserPanelContent* content = browserContent())
        content->openInActiveTab(url);
}

int PanelWindowService::softResetBrowserTabs()
{
    BrowserPanelContent* content = browserContent();
    return content ? content->softResetTabs() : 0;
}

void PanelWindowService::retireBrowserTabs(const QString& threadId)
{
    if (BrowserPanelContent* content = browserContent())
        content->retireTabs(threadId);
}

void PanelWindowService::handleBrowserCompactChange()
{
    PanelWindow* browser = panel(PanelType::browser);
    BrowserPanelContent* content = browserContent();
    if (!browser || !content)
        return;
    if (content->isCompact()) {
        const QRect expanded = browser->frame();
        m_browserPanelExpandedFrame = expanded;
        // A strip along the panel's top edge, as high as the bar.
        browser->setCompactBar(true);
        browser->setFrame(QRect(expanded.left(), expanded.top(), expanded.width(), kCompactBarHeight), true);
        return;
    }
    std::optional<QRect> target = m_browserPanelExpandedFrame;
    if (!target) {
        const PanelEnvironment* env = environment();
        if (!env)
            return;
        target = frameFor(env->panelLayout(), true, PanelType::browser);
    }
    browser->setFrame(*target, true);
    browser->setCompactBar(false);
}

void PanelWindowService::showProjectPanel()
{
    logDebug(app) << QStringLiteral("panels: showProjectPanel called");
    showPanel(PanelType::project);
    setFlag(PanelType::project, true);
    replaceSidePanels();
}

void PanelWindowService::hideProjectPanel()
{
    logDebug(app) << QStringLiteral("panels: hideProjectPanel called");
    hidePanel(PanelType::project);
    setFlag(PanelType::project, false);
    replaceSidePanels();
}

// Each new result shows the panel in its place for the current layout.
void PanelWindowService::showAnalysisPanel()
{
    logDebug(app) << QStringLiteral("panels: showAnalysisPanel called");
    showPlacedPanel(PanelType::analysis, currentLayout(), true);
    emit panelShowRequested(PanelType::analysis);
}

void PanelWindowService::hideAnalysisPanel()
{
    logDebug(app) << QStringLiteral("panels: hideAnalysisPanel called");
    hidePanel(PanelType::analysis);
    setFlag(PanelType::analysis, false);
    m_shownBeforeHide[index(PanelType::analysis)] = false; // closed by the user: it stays closed
}

void PanelWindowService::showLibraryPanel()
{
    logDebug(app) << QStringLiteral("panels: showLibraryPanel called");
    showFeaturePanel(PanelType::library);
}

void PanelWindowService::hideLibraryPanel()
{
    logDebug(app) << QStringLiteral("panels: hideLibraryPanel called");
    hidePanel(PanelType::library);
    setFlag(PanelType::library, false);
    m_shownBeforeHide[index(PanelType::library)] = false; // closed by the user: it stays closed
}

void PanelWindowService::showCalendarPanel()
{
    logDebug(app) << QStringLiteral("panels: showCalendarPanel called");
    showFeaturePanel(PanelType::calendar);
}

void PanelWindowService::hideCalendarPanel()
{
    logDebug(app) << QStringLiteral("panels: hideCalendarPanel called");
    hidePanel(PanelType::calendar);
    setFlag(PanelType::calendar, false);
    m_shownBeforeHide[index(PanelType::calendar)] = false; // closed by the user: it stays closed
}

// The library and calendar frames do not depend on the layout; a panel the
// user moved stays where it was put when shown again.
void PanelWindowService::showFeaturePanel(PanelType kind)
{
    if (!panel(kind))
        makePanel(kind, frameFor(PanelLayout::fullHeight, true, kind));
    if (PanelWindow* window = panel(kind)) {
        window->showWithoutActivating();
        window->activate();
    }
    setFlag(kind, true);
    emit panelShowRequested(kind);
}

void PanelWindowService::showMemoryInspectorPanel()
{
    logDebug(app) << QStringLiteral("panels: showMemoryInspectorPanel called");
    showMemoryPanel(PanelType::memoryInspector);
}

void PanelWindowService::hideMemoryInspectorPanel()
{
    logDebug(app) << QStringLiteral("panels: hideMemoryInspectorPanel called");
    hidePanel(PanelType::memoryInspector);
    setFlag(PanelType::memoryInspector, false);
}

void PanelWindowService::showKnowledgeGraphPanel()
{
    logDebug(app) << QStringLiteral("panels: showKnowledgeGraphPanel called");
    showMemoryPanel(PanelType::knowledgeGraph);
}

void PanelWindowService::hideKnowledgeGraphPanel()
{
    logDebug(app) << QStringLiteral("panels: hideKnowledgeGraphPanel called");
    hidePanel(PanelType::knowledgeGraph);
    setFlag(PanelType::knowledgeGraph, false);
}

void PanelWindowService::showMemoryPanel(PanelType kind)
{
    const PanelEnvironment* env = panelEnvironment();
    showPlacedPanel(kind, env ? env->panelLayout() : PanelLayout::fullHeight);
}

// Every show puts the panel back in its place for the layout.
void PanelWindowService::showPlacedPanel(PanelType kind, PanelLayout layout, bool slideIn)
{
    if (!panel(kind))
        makePanel(kind, frameFor(layout, true, kind));
    if (PanelWindow* window = panel(kind)) {
        const QRect frame = frameFor(layout, isProjectPanelVisible(), kind);
        if (slideIn) {
            window->slideIn(frame);
        } else {
            window->setFrame(frame, false);
            window->showWithoutActivating();
            window->activate();
        }
    }
    setFlag(kind, true);
}

void PanelWindowService::rememberAndHideMemoryPanels()
{
    setRemembered(m_memoryInspectorWasVisible, isMemoryInspectorVisible());
    setRemembered(m_knowledgeGraphWasVisible, isKnowledgeGraphVisible());
    if (isMemoryInspectorVisible())
        hideMemoryInspectorPanel();
    if (isKnowledgeGraphVisible())
        hideKnowledgeGraphPanel();
}

void PanelWindowService::teardownMemoryPanels()
{
    hideMemoryInspectorPanel();
    hideKnowledgeGraphPanel();
    closePanel(PanelType::memoryInspector);
    closePanel(PanelType::knowledgeGraph);
    m_panelEnvironmentObject = nullptr;
    m_panelEnvironment = nullptr;
}

void PanelWindowService::escapePressed(PanelType kind)
{
    switch (kind) {
    case PanelType::chat:
    case PanelType::project: return;
    case PanelType::browser: hideBrowserPanel(); return;
    case PanelType::analysis: hideAnalysisPanel(); return;
    case PanelType::library: hideLibraryPanel(); return;
    case PanelType::calendar: hideCalendarPanel(); return;
    case PanelType::memoryInspector: hideMemoryInspectorPanel(); return;
    case PanelType::knowledgeGraph: hideKnowledgeGraphPanel(); return;
    }
}

bool PanelWindowService::keyPressed(PanelType kind, int key, int modifiers)
{
    const PanelKeyAction action = panelKeyAction(kind, key, Qt::KeyboardModifiers(modifiers));
    switch (action) {
    case PanelKeyAction::none: return false;
    case PanelKeyAction::closeThread: emit NotificationHub::shared().closeThreadRequested(); return true;
    case PanelKeyAction::cycleChatMode: emit NotificationHub::shared().cycleChatModeRequested(); return true;
    case PanelKeyAction::escape: escapePressed(kind); return true;
    case PanelKeyAction::openSettings: emit NotificationHub::shared().openSettingsRequested(); return true;
    case PanelKeyAction::quit: emit quitRequested(); return true;
    case PanelKeyAction::nextPanel:
    case PanelKeyAction::previousPanel: return focusPanelAfter(kind, action == PanelKeyAction::previousPanel);
    }
    return false;
}

bool PanelWindowService::focusPanelAfter(PanelType kind, bool backwards)
{
    QList<PanelType> shown;
    for (PanelType each : kAllPanelTypes)
        if (const PanelWindow* window = panel(each); window && window->isVisible())
            shown.append(each);
    const std::optional<PanelType> next = panelAfter(kind, shown, backwards);
    if (!next)
        return false;
    panel(*next)->activateByKeyboard();
    return true;
}

void PanelWindowService::moveIfShown(PanelType kind, PanelLayout layout)
{
    PanelWindow* window = panel(kind);
    if (window && flag(kind))
        window->setFrame(frameFor(layout, isProjectPanelVisible(), kind), true);
}

// The panels between chat and project widen into the freed column or give it back.
void PanelWindowService::replaceSidePanels()
{
    const PanelLayout layout = currentLayout();
    for (PanelType kind : {PanelType::browser, PanelType::analysis, PanelType::memoryInspector, PanelType::knowledgeGraph})
        moveIfShown(kind, layout);
}

// Every layout but spotlight shows the project panel again, even one the user hid.
void PanelWindowService::applyLayout(PanelLayout layout)
{
    if (PanelWindow* chat = panel(PanelType::chat))
        chat->setFrame(frameFor(layout, true, PanelType::chat), true);
    if (PanelWindow* project = panel(PanelType::project)) {
        if (layout == PanelLayout::spotlight) {
            hideProjectPanel();
        } else {
            project->setFrame(frameFor(layout, true, PanelType::project), true);
            if (!isProjectPanelVisible())
                showProjectPanel();
        }
    }
    // A hidden browser panel moves too, so it comes back in its place.
    if (PanelWindow* browser = panel(PanelType::browser))
        browser->setFrame(frameFor(layout, isProjectPanelVisible(), PanelType::browser), true);
    for (PanelType kind : {PanelType::analysis, PanelType::memoryInspector, PanelType::knowledgeGraph})
        moveIfShown(kind, layout);
}

QList<QRect> PanelWindowService::visiblePanelFrames() const
{
    QList<QRect> frames;
    for (PanelType kind : {PanelType::chat, PanelType::project, PanelType::browser, PanelType::analysis,
             PanelType::library, PanelType::calendar}) {
        const PanelWindow* window = panel(kind);
        const bool counted = kind == PanelType::chat || flag(kind);
        if (counted && window && window->isVisible())
            frames.append(window->frame());
    }
    return frames;
}

void PanelWindowService::bringPanelsToFront()
{
    PanelWindow* chat = panel(PanelType::chat);
    if (chat && chat->isVisible())
        chat->showWithoutActivating();
    for (PanelType kind :
        {PanelType::project, PanelType::browser, PanelType::analysis, PanelType::library, PanelType::calendar}) {
        if (flag(kind))
            showPanel(kind);
    }
}

} // namespace velmo
