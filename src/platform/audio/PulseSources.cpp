#include "platform/audio/PulseSources.h"

#include <QDeadlineTimer>
#include <QtConcurrent>
#include <pulse/pulseaudio.h>
#include <qcoro/qcorotimer.h>

namespace velmo {

std::optional<QString> chooseBuiltInSource(const std::vector<PulseSourceInfo>& sources)
{
    for (const PulseSourceInfo& source : sources) {
        if (source.isMonitor || source.channels < 1 || source.bus == QStringLiteral("bluetooth"))
            continue;
        if (source.formFactor == QStringLiteral("internal"))
            return source.name;
    }
    return std::nullopt;
}

namespace {

struct ListRun {
    pa_threaded_mainloop* loop = nullptr;
    std::vector<PulseSourceInfo> sources;
    bool done = false;
};

void onContextState(pa_context* context, void* data)
{
    auto* run = static_cast<ListRun*>(data);
    const pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state))
        pa_threaded_mainloop_signal(run->loop, 0);
}

void onSource(pa_context*, const pa_source_info* info, int eol, void* data)
{
    auto* run = static_cast<ListRun*>(data);
    if (eol != 0 || !info) {
        run->done = true;
        pa_threaded_mainloop_signal(run->loop, 0);
        return;
    }
    PulseSourceInfo source;
    source.name = QString::fromUtf8(info->name);
    source.isMonitor = info->monitor_of_sink != PA_INVALID_INDEX;
    source.channels = info->channel_map.channels;
    if (const char* value = pa_proplist_gets(info->proplist, PA_PROP_DEVICE_FORM_FACTOR))
        source.formFactor = QString::fromUtf8(value);
    if (const char* value = pa_proplist_gets(info->proplist, PA_PROP_DEVICE_BUS))
        source.bus = QString::fromUtf8(value);
    run->sources.push_back(source);
}

} // namespace

std::vector<PulseSourceInfo> listPulseSources()
{
    ListRun run;
    run.loop = pa_threaded_mainloop_new();
    if (!run.loop)
        return {};
    pa_context* context = pa_context_new(pa_threaded_mainloop_get_api(run.loop), "velmo");
    pa_context_set_state_callback(context, onContextState, &run);
    pa_threaded_mainloop_lock(run.loop);
    pa_threaded_mainloop_start(run.loop);
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        while (PA_CONTEXT_IS_GOOD(pa_context_get_state(context)) && pa_context_get_state(context) != PA_CONTEXT_READY)
            pa_threaded_mainloop_wait(run.loop);
        if (pa_context_get_state(context) == PA_CONTEXT_READY) {
            pa_operation* op = pa_context_get_source_info_list(context, onSource, &run);
            while (op && !run.done)
                pa_threaded_mainloop_wait(run.loop);
            if (op)
                pa_operation_unref(op);
        }
        pa_context_disconnect(context);
    }
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_threaded_mainloop_unlock(run.loop);
    pa_threaded_mainloop_stop(run.loop);
    pa_context_unref(context);
    pa_threaded_mainloop_free(run.loop);
    return run.sources;
}

QCoro::Task<std::optional<QString>> findBuiltInSource(SourceLister list, std::chrono::milliseconds limit)
{
    // The worker's late answer, after the limit, is simply never read.
    const QFuture<std::vector<PulseSourceInfo>> listing = QtConcurrent::run(std::move(list));
    const QDeadlineTimer deadline(limit);
    while (!listing.isFinished() && !deadline.hasExpired())
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    if (!listing.isFinished())
        co_return std::nullopt;
    co_return chooseBuiltInSource(listing.result());
}

} // namespace velmo
