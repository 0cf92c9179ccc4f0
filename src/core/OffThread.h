#pragma once
// Runs work on the global thread pool and hands its result back on the
// owner's thread. The result travels through a watcher that is the owner's
// child, so an owner deleted while the work runs is never called: a
// watcher's end is guarded by its future's lock, where a continuation bound
// to an object may still post to that object while another thread deletes it.
// Users link Qt6::Concurrent.
#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

#include <type_traits>
#include <utility>

namespace velmo {

template <typename Work, typename Then>
void runOffThread(QObject* owner, Work&& work, Then&& then)
{
    using Result = std::invoke_result_t<std::decay_t<Work>>;
    auto* watcher = new QFutureWatcher<Result>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner,
                     [watcher, then = std::forward<Then>(then)]() mutable {
                         watcher->deleteLater();
                         then(watcher->result());
                     });
    watcher->setFuture(QtConcurrent::run(std::forward<Work>(work)));
}

} // namespace velmo
