#include "rendering/highlight/SyntaxHighlighterService.h"

#include "rendering/highlight/HighlightWorker.h"
#include "rendering/highlight/LanguageAliases.h"

#include <QMutexLocker>
#include <qcoro/qcorosignal.h>

namespace velmo {

size_t qHash(const HighlightKey& key, size_t seed) noexcept
{
    return qHashMulti(seed, key.language, key.code);
}

SyntaxHighlighterService::SyntaxHighlighterService(const HighlighterSetup& setup, QObject* parent)
    : QObject(parent), m_worker(std::make_unique<HighlightWorker>(setup)), m_threadContext(new QObject)
{
    m_thread.setObjectName(QStringLiteral("highlighter"));
    m_threadContext->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_threadContext, &QObject::deleteLater);
    m_thread.start();
}

SyntaxHighlighterService::~SyntaxHighlighterService()
{
    m_worker->abandon();
    HighlightWorker* worker = m_worker.get();
    QMetaObject::invokeMethod(m_threadContext, [worker] { worker->shutDown(); });
    m_thread.quit();
    m_thread.wait();
}

std::optional<HighlightedCode> SyntaxHighlighterService::lookup(const HighlightKey& key) const
{
    QMutexLocker locker(&m_cacheMutex);
    if (const HighlightedCode* hit = m_cache.object(key))
        return *hit;
    return std::nullopt;
}

std::optional<HighlightedCode> SyntaxHighlighterService::cached(const QString& code, const QString& language) const
{
    return lookup(HighlightKey{normalizedLanguage(language), code});
}

QCoro::Task<HighlightedCode> SyntaxHighlighterService::highlight(QString code, QString language)
{
    const HighlightKey key{normalizedLanguage(language), code};
    const std::optional<HighlightedCode> hit = lookup(key);
    if (hit)
        co_return *hit;
    std::shared_ptr<PendingHighlight> pending = m_pending.value(key);
    if (!pending) {
        pending = std::make_shared<PendingHighlight>();
        m_pending.insert(key, pending);
        dispatch(key);
    }
    co_await qCoro(pending.get(), &PendingHighlight::done);
    // co_return moves even from an lvalue here, and other callers still read
    // the shared result: hand back a copy.
    HighlightedCode result = pending->result;
    co_return result;
}

void SyntaxHighlighterService::dispatch(const HighlightKey& key)
{
    HighlightWorker* worker = m_worker.get();
    QPointer<SyntaxHighlighterService> service(this);
    QMetaObject::invokeMethod(m_threadContext, [worker, service, key] {
        const WorkerResult result = worker->highlight(key.code, key.language);
        if (!service)
            return;
        QMetaObject::invokeMethod(service.data(), [service, key, result] {
            if (service)
                service->deliver(key, result.code, result.cacheable);
        });
    });
}

void SyntaxHighlighterService::deliver(const HighlightKey& key, const HighlightedCode& result, bool cacheable)
{
    if (cacheable) {
        QMutexLocker locker(&m_cacheMutex);
        m_cache.insert(key, new HighlightedCode(result));
    }
    const std::shared_ptr<PendingHighlight> pending = m_pending.take(key);
    if (!pending)
        return;
    pending->result = result;
    emit pending->done();
}

} // namespace velmo
