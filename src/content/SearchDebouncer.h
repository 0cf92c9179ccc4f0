#pragma once
// The library's delayed search: each change of the text restarts a 0.3 s wait
// and only the last wait runs the search; Return searches at once and leaves
// the pending wait alone. The timer is injected so tests drive time.
#include <functional>
#include <memory>

namespace velmo {

class DebounceTimer {
public:
    virtual ~DebounceTimer() = default;
    virtual void start(int ms, std::function<void()> fire) = 0;
    virtual void cancel() = 0;
};

// A single-shot QTimer.
std::unique_ptr<DebounceTimer> makeQtDebounceTimer();

class SearchDebouncer {
public:
    static constexpr int kDelayMs = 300;

    SearchDebouncer(std::unique_ptr<DebounceTimer> timer, std::function<void()> onSearch);

    void textChanged();
    void returnPressed();
    // Empties the field elsewhere, searches at once; the text change that
    // follows starts a delayed search as any change does.
    void cleared();

private:
    std::unique_ptr<DebounceTimer> m_timer;
    std::function<void()> m_onSearch;
};

} // namespace velmo
