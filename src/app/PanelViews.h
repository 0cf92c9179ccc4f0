#pragma once
// The QML side of the floating panels: one QML engine for every panel, and the
// panel window service with the chat and project panels' windows registered.
#include "app/CompileAhead.h"

#include <QQmlEngine>
#include <QWindow>
#include <memory>

namespace velmo {

class CalendarHosting;
class KnowledgeGraphHosting;
class ContentHosting;
class OrchestratorSidebar;
struct PanelWindowRequest;
class ChatViewModel;
class PanelWindow;
class PanelWindowService;
class SetupGate;

class AppBrowser;

class PanelViews {
public:
    PanelViews();
    ~PanelViews();

    // The chat the chat panel shows; set before the panels are made.
    void setChat(ChatViewModel* chat);
    // A new panel window service whose chat and project windows come from here.
    std::unique_ptr<PanelWindowService> makePanelService();
    // Starts compiling the views a launch makes first: the root window, and
    // when setup is complete, the chat and project panels.
    void compileAhead(bool setupComplete);
    // The app's ordinary window over the setup gate; null when it cannot be made.
    QWindow* makeRootWindow(SetupGate* gate);
    // The engine every view of the app shares.
    QQmlEngine& engine() { return m_engine; }
    // The in-app browser; made with the first browser panel, then kept.
    AppBrowser* browser() const { return m_browser.get(); }

private:
    // The memory inspector's window over a fresh panel state wired to the
    // environment's memory service and style.
    std::unique_ptr<PanelWindow> makeMemoryInspector(const PanelWindowRequest& request);
    // The chat panel's sidebar, wired to the environment of the request.
    OrchestratorSidebar* sidebarFor(const PanelWindowRequest& request);

    QQmlEngine m_engine;
    CompileAhead m_compileAhead{m_engine};
    std::unique_ptr<OrchestratorSidebar> m_sidebar;
    ChatViewModel* m_chat = nullptr;
    // Outlives the panel services: the bridge may still name its controller.
    std::unique_ptr<AppBrowser> m_browser;
    std::unique_ptr<CalendarHosting> m_calendar;
    std::unique_ptr<KnowledgeGraphHosting> m_graph;
    std::unique_ptr<ContentHosting> m_content;
};

} // namespace velmo
