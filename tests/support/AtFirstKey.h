#pragma once
// An event filter that runs `then` once, at the first key press that reaches
// the object it filters, before that object's own filters see it (the filter
// installed last runs first): a test's way to make something happen exactly
// as a key arrives.
#include <QEvent>
#include <QObject>

#include <functional>
#include <utility>

namespace velmo::test {

class AtFirstKey : public QObject {
public:
    explicit AtFirstKey(std::function<void()> then) : m_then(std::move(then)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && m_then)
            std::exchange(m_then, nullptr)();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_then;
};

} // namespace velmo::test
