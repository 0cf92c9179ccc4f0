#pragma once
// Starts awaiting `task` and stores its result in `*out` when it finishes.
// A free coroutine rather than a capturing lambda: a lambda coroutine's
// captures die with the lambda object at its first suspension.
#include <optional>
#include <qcoro/qcorotask.h>

template <typename Awaitable, typename T>
QCoro::Task<> awaitInto(Awaitable task, std::optional<T>* out)
{
    T value = co_await std::move(task);
    *out = std::move(value);
}
