#pragma once
// Fills the block, formatted-text and highlight caches for a thread's finished
// messages before their views ask. Newest messages go first (they are the ones
// on screen). The block and formatted-text caches are touched on the GUI thread
// in short slices that give the event loop back between them; highlighting is
// asked of the highlighter, which works off the GUI thread. A run can be
// cancelled; it then stops before the next message.
#include "model/RichMessage.h"
#include "rendering/highlight/CodeHighlighter.h"

#include <QObject>

#include <functional>

namespace velmo {

class RenderCacheWarmer : public QObject {
    Q_OBJECT
public:
    // How long one GUI-thread slice may run before it yields to the event loop.
    static constexpr int kSliceBudgetMs = 4;

    explicit RenderCacheWarmer(QObject* parent = nullptr);

    // Null means the shared highlighter (which may itself be unset: code is then skipped).
    void setHighlighter(CodeHighlighter* highlighter);

    // Starts warming a copy of `messages`; `done` runs once on the GUI thread when
    // the run has ended, by finishing or by cancellation. Returns the canceller.
    std::function<void()> start(QList<RichMessage> messages, std::function<void()> done);

    // The form the chat view model takes as its warm-up hook.
    auto hook()
    {
        return [this](const QList<RichMessage>& messages, std::function<void()> done) {
            return start(messages, std::move(done));
        };
    }

    CodeHighlighter* highlighter() const;

private:
    CodeHighlighter* m_highlighter = nullptr;
};

} // namespace velmo
