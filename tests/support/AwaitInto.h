#pragma once
// Starts awaiting `task` and stores its result in `*out` when it finishes.
// A free coroutine rather than a capturing lambda: a lambda coroutine's
// captures die with the lambda object at its first suspension.
//
// The pointer form needs `*out` to outlive the task: a test that may leave
// before the task ends (a turn stopped, a step failed) hands a shared slot,
// which the coroutine holds until it writes.
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

template <typename Awaitable, typename T>
QCoro::Task<> awaitInto(Awaitable task, std::optional<T>* out)
{
    T value = co_await std::move(task);
    *out = std::move(value);
}

template <typename Awaitable, typename T>
QCoro::Task<> awaitInto(Awaitable task, std::shared_ptr<std::optional<T>> out)
{
    T value = co_await std::move(task);
    *out = std::move(value);
}

// A slot for the shared form: `auto sent = awaitedSlot<std::optional<TurnFailure>>();`
template <typename T>
std::shared_ptr<std::optional<T>> awaitedSlot()
{
    return std::make_shared<std::optional<T>>();
}
