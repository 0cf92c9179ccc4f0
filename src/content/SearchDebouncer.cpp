#include "content/SearchDebouncer.h"

#include <QTimer>

namespace velmo {

namespace {
class QtDebounceTimer : public DebounceTimer {
public:
    QtDebounceTimer()
    {
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (m_fire)
                m_fire();
        });
    }
    void start(int ms, std::function<void()> fire) override
    {
        m_fire = std::move(fire);
        m_timer.start(ms);
    }
    void cancel() override { m_timer.stop(); }

private:
    QTimer m_timer;
    std::function<void()> m_fire;
};
} // namespace

std::unique_ptr<DebounceTimer> makeQtDebounceTimer()
{
    return std::make_unique<QtDebounceTimer>();
}

SearchDebouncer::SearchDebouncer(std::unique_ptr<DebounceTimer> timer, std::function<void()> onSearch)
    : m_timer(std::move(timer)), m_onSearch(std::move(onSearch))
{
}

void SearchDebouncer::textChanged()
{
    m_timer->cancel();
    m_timer->start(kDelayMs, [this] { m_onSearch(); });
}

void SearchDebouncer::returnPressed()
{
    m_onSearch();
}

void SearchDebouncer::cleared()
{
    m_onSearch();
}

} // namespace velmo
