#pragma once
// Bootstraps the app environment when the sidebar first appears without a
// session manager. The default agent's manager arrives asynchronously, so
// "no manager yet" does not mean "not bootstrapped": a bootstrap, once
// started, is not started again, or a second manager would be made.
#include <functional>

namespace velmo {

class SidebarBootstrap {
public:
    void setStart(std::function<void()> start) { m_start = std::move(start); }
    // The environment was bootstrapped elsewhere (the app's start-up).
    void markStarted() { m_started = true; }
    bool hasStarted() const { return m_started; }
    // Each appearance of the view; true when it started the bootstrap.
    bool viewAppeared(bool hasSessionManager);

private:
    std::function<void()> m_start;
    bool m_started = false;
};

} // namespace velmo
