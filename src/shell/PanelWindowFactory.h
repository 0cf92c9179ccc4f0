#pragma once
// Makes the panel windows, one maker per kind: the chat and project panels'
// QML windows and the feature panels each register theirs.
#include "shell/PanelWindow.h"

#include <functional>
#include <map>
#include <memory>

namespace velmo {

class ObjectStore;
class PanelWindowService;

// What a maker gets: the kind, where the window starts (not yet shown), the
// service it reports to (Escape goes through PanelWindowService::escapePressed)
// and what its views bind to. `environment` is null when the service has none:
// the window is then made without content.
struct PanelWindowRequest {
    PanelType kind = PanelType::chat;
    QRect frame;
    PanelWindowService* service = nullptr;
    QObject* environment = nullptr;
    ObjectStore* store = nullptr;
};

using PanelWindowMaker = std::function<std::unique_ptr<PanelWindow>(const PanelWindowRequest&)>;

class PanelWindowFactory {
public:
    void setMaker(PanelType kind, PanelWindowMaker maker);
    bool canMake(PanelType kind) const;
    // Null when no maker is registered for the kind or the maker made nothing.
    std::unique_ptr<PanelWindow> make(const PanelWindowRequest& request) const;

private:
    std::map<PanelType, PanelWindowMaker> m_makers;
};

} // namespace velmo
