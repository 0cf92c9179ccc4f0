#include "rendering/RenderCacheWarmer.h"

#include "rendering/highlight/SharedCodeHighlighter.h"
#include "rendering/WarmingRun.h"

#include <QPointer>

namespace velmo {

RenderCacheWarmer::RenderCacheWarmer(QObject* parent) : QObject(parent) {}

void RenderCacheWarmer::setHighlighter(CodeHighlighter* highlighter)
{
    m_highlighter = highlighter;
}

CodeHighlighter* RenderCacheWarmer::highlighter() const
{
    return m_highlighter ? m_highlighter : sharedCodeHighlighter();
}

std::function<void()> RenderCacheWarmer::start(QList<RichMessage> messages, std::function<void()> done)
{
    auto* run = new WarmingRun(std::move(messages), highlighter(), std::move(done), this);
    run->start();
    QPointer<WarmingRun> guard(run);
    return [guard] {
        if (guard)
            guard->cancel();
    };
}

} // namespace velmo
