#include "rendering/RenderCaches.h"

#include "rendering/InlineFormatter.h"
#include "rendering/MarkdownBlockParser.h"

#include <QCache>
#include <QCoreApplication>
#include <QThread>

namespace velmo {

namespace {

template <typename Value>
struct Box {
    Value value;
};

void assertGuiThread()
{
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
}

template <typename Value, typename Compute>
Value lookupOrStore(QCache<QString, Box<Value>>& cache, const QString& text, Compute compute)
{
    assertGuiThread();
    if (const Box<Value>* hit = cache.object(text))
        return hit->value;
    Value value = compute(text);
    cache.insert(text, new Box<Value>{value});
    return value;
}

QCache<QString, Box<QList<MarkdownBlock>>>& blockCache()
{
    static QCache<QString, Box<QList<MarkdownBlock>>> cache(kBlockCacheLimit);
    return cache;
}

QCache<QString, Box<InlineRuns>>& formattedTextCache()
{
    static QCache<QString, Box<InlineRuns>> cache(kFormattedTextCacheLimit);
    return cache;
}

} // namespace

QList<MarkdownBlock> cachedMarkdownBlocks(const QString& text)
{
    return lookupOrStore(blockCache(), text, parseMarkdownBlocks);
}

InlineRuns cachedFormattedText(const QString& text)
{
    return lookupOrStore(formattedTextCache(), text, formatInlineMarkdown);
}

bool hasCachedMarkdownBlocks(const QString& text)
{
    assertGuiThread();
    return blockCache().contains(text);
}

bool hasCachedFormattedText(const QString& text)
{
    assertGuiThread();
    return formattedTextCache().contains(text);
}

} // namespace velmo
