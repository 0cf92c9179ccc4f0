#pragma once
// Puts the post overlay into a tab's page once per loaded page. The script
// runs in the page's application world, together with the channel client it
// posts through, so the page's own scripts reach neither.
#include "browser/BrowserPage.h"

#include <QString>
#include <functional>

namespace velmo {

class OverlayInjectionService {
public:
    // The overlay script with the channel client before it, wrapped to report
    // a thrown error; read once from the resources.
    static QString overlayScript();

    bool isOverlayInjected() const { return m_injected; }
    // The tab loaded a new page: the overlay must go in again.
    void pageLoaded() { m_injected = false; }
    // Runs the overlay script unless it ran in this page already; `done`
    // hears a failed evaluation (the flag then stays false).
    void injectOverlay(BrowserPage& page, std::function<void(const PageOutcome&)> done = {});

private:
    bool m_injected = false;
};

} // namespace velmo
