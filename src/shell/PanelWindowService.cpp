// The service's life cycle: making the panels, showing and hiding them
// together, the observed notifications and the teardown.
#include "shell/PanelWindowService.h"

#include "core/Log.h"
#include "core/NotificationHub.h"
#include "shell/PanelEnvironment.h"
#include "shell/PanelGeometry.h"
#include "shell/WindowTilingMediator.h"

#include <QGuiApplication>
#include <QScreen>

#include <utility>

namespace velmo {

namespace {

std::optional<QRect> primaryScreenGeometry()
{
    if (QScreen* screen = QGuiApplication::primaryScreen())
        return screen->availableGeometry();
    return std::nullopt;
}

QString trueOrFalse(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace

PanelWindowService::PanelWindowService(QObject* parent)
    : QObject(parent)
    , m_screenGeometry(&primaryScreenGeometry)
{
    m_flags[index(PanelType::project)] = true;
}

PanelWindowService::~PanelWindowService() = default;

PanelEnvironment* PanelWindowService::environment() const { return m_environmentObject ? m_environment : nullptr; }

PanelEnvironment* PanelWindowService::panelEnvironment() const
{
    return m_panelEnvironmentObject ? m_panelEnvironment : nullptr;
}

void PanelWindowService::createPanels(PanelEnvironment* environment, ObjectStore* store)
{
    if (hasChatPanel() && hasProjectPanel()) {
        logDebug(app) << QStringLiteral("panels: already created, skipping");
        return;
    }
    // A lone survivor would otherwise stay on screen beside its replacement.
    closePanel(PanelType::chat);
    closePanel(PanelType::project);
    logInfo(app) << QStringLiteral("panels: creating floating panels");

    m_environmentObject = environment ? environment->asObject() : nullptr;
    m_environment = environment;
    m_panelEnvironmentObject = m_environmentObject;
    m_panelEnvironment = environment;
    m_modelContainer = store;
    emit environmentChanged();

    const PanelLayout layout = currentLayout();
    makePanel(PanelType::chat, frameFor(layout, true, PanelType::chat));
    makePanel(PanelType::project, frameFor(layout, true, PanelType::project));
    observeNotifications();
    // A fresh mediator per creation, so it follows the panels made now.
    m_tilingMediator = std::make_unique<WindowTilingMediator>(this);
    m_tilingMediator->start();
    logInfo(app) << QStringLiteral("panels: created successfully");
}

void PanelWindowService::showPanels()
{
    logDebug(app) << QStringLiteral("panels: showPanels called, currently visible: ") << trueOrFalse(m_arePanelsVisible);
    showPanel(PanelType::chat);
    if (isProjectPanelVisible())
        showPanel(PanelType::project);
    if (m_browserPanelWasVisible && panel(PanelType::browser)) {
        showPanel(PanelType::browser);
        setFlag(PanelType::browser, true);
    }
    showPanelsShownBeforeHide();
    if (m_memoryInspectorWasVisible)
        showMemoryInspectorPanel();
    if (m_knowledgeGraphWasVisible)
        showKnowledgeGraphPanel();
    if (PanelWindow* chat = panel(PanelType::chat))
        chat->activate();
    setArePanelsVisible(true);
}

// Every panel shown now comes back with the next showPanels.
void PanelWindowService::hidePanels()
{
    logDebug(app) << QStringLiteral("panels: hidePanels called, currently visible: ") << trueOrFalse(m_arePanelsVisible);
    hidePanel(PanelType::chat);
    hidePanel(PanelType::project);
    setRemembered(m_browserPanelWasVisible, isBrowserPanelVisible());
    for (PanelType kind : {PanelType::browser, PanelType::analysis, PanelType::library, PanelType::calendar}) {
        if (flag(kind)) {
            hidePanel(kind);
            setFlag(kind, false);
            if (kind != PanelType::browser)
                m_shownBeforeHide[index(kind)] = true;
        }
    }
    rememberAndHideMemoryPanels();
    setArePanelsVisible(false);
}

// The analysis panel takes its place for the layout of now; the library and
// calendar stay where they were.
void PanelWindowService::showPanelsShownBeforeHide()
{
    for (PanelType kind : {PanelType::analysis, PanelType::library, PanelType::calendar}) {
        if (!std::exchange(m_shownBeforeHide[index(kind)], false) || !panel(kind))
            continue;
        if (kind == PanelType::analysis)
            panel(kind)->setFrame(frameFor(currentLayout(), isProjectPanelVisible(), kind), false);
        showPanel(kind);
        setFlag(kind, true);
    }
}

void PanelWindowService::focusChatPanel()
{
    if (PanelWindow* chat = panel(PanelType::chat)) {
        chat->showWithoutActivating();
        chat->activate();
    }
}

std::optional<QRect> PanelWindowService::visibleChatPanelFrame() const
{
    const PanelWindow* chat = panel(PanelType::chat);
    return chat && chat->isVisible() ? std::optional(chat->frame()) : std::nullopt;
}

void PanelWindowService::teardown()
{
    m_tilingMediator.reset();
    hidePanels();
    hideBrowserPanel();
    hideAnalysisPanel();
    hideLibraryPanel();
    hideCalendarPanel();
    teardownMemoryPanels();
    for (PanelType kind : {PanelType::chat, PanelType::project, PanelType::browser, PanelType::analysis,
             PanelType::library, PanelType::calendar})
        closePanel(kind);
    stopObserving();
    // The closed panels' views end now, before the models they show, which
    // their owners drop next; left to the event loop, their bindings would
    // read null meanwhile.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Connected once for the life of the panels, whatever the number of
// createPanels calls, so one notification runs its handler once.
void PanelWindowService::observeNotifications()
{
    if (!m_observers.empty())
        return;
    NotificationHub* hub = &NotificationHub::shared();
    m_observers = {
        connect(hub, &NotificationHub::openContentLibrary, this, &PanelWindowService::showLibraryPanel),
        connect(hub, &NotificationHub::panelLayoutDidChange, this,
            [this] {
                if (PanelEnvironment* env = environment())
                    applyLayout(env->panelLayout());
            }),
        connect(hub, &NotificationHub::toggleBrowserPanel, this,
            [this] { isBrowserPanelVisible() ? hideBrowserPanel() : showBrowserPanel(); }),
        connect(hub, &NotificationHub::browserCompactDidChange, this, &PanelWindowService::handleBrowserCompactChange),
        connect(hub, &NotificationHub::toggleProjectPanel, this,
            [this] { isProjectPanelVisible() ? hideProjectPanel() : showProjectPanel(); }),
        connect(hub, &NotificationHub::toggleCalendarPanel, this,
            [this] { isCalendarPanelVisible() ? hideCalendarPanel() : showCalendarPanel(); }),
        connect(hub, &NotificationHub::toggleMemoryInspectorPanel, this,
            [this] { isMemoryInspectorVisible() ? hideMemoryInspectorPanel() : showMemoryInspectorPanel(); }),
        connect(hub, &NotificationHub::toggleKnowledgeGraphPanel, this,
            [this] { isKnowledgeGraphVisible() ? hideKnowledgeGraphPanel() : showKnowledgeGraphPanel(); }),
    };
}

void PanelWindowService::stopObserving()
{
    for (const QMetaObject::Connection& observer : m_observers)
        disconnect(observer);
    m_observers.clear();
}

void PanelWindowService::setFlag(PanelType kind, bool value)
{
    if (m_flags[index(kind)] == value)
        return;
    m_flags[index(kind)] = value;
    emit visibilityChanged();
}

void PanelWindowService::setArePanelsVisible(bool value)
{
    if (m_arePanelsVisible == value)
        return;
    m_arePanelsVisible = value;
    emit visibilityChanged();
}

void PanelWindowService::setRemembered(bool& field, bool value)
{
    if (field == value)
        return;
    field = value;
    emit visibilityChanged();
}

} // namespace velmo
