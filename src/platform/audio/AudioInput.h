#pragma once
// A running audio source: the microphone or the system's output monitor.
// Blocks and stream errors arrive on the source's own thread; start and stop
// are called on the main thread.
#include "platform/audio/AudioBlock.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velmo {

enum class AudioInputError { noInputDevice, serverRefused, streamFailed };

// "no input device", "server refused", "stream failed".
QString audioInputErrorText(AudioInputError error);

class AudioInput {
public:
    using BlockHandler = std::function<void(AudioBlock)>;
    using ErrorHandler = std::function<void(AudioInputError)>;
    virtual ~AudioInput() = default;
    // Resolves once the stream runs (none) or could not start (the error).
    // The stream is not destroyed before its start has resolved.
    virtual QCoro::Task<std::optional<AudioInputError>> start(BlockHandler blocks, ErrorHandler errors) = 0;
    // After stop returns no handler is called again. A stop while the start is
    // under way leaves the stream closed once its open is done.
    virtual void stop() = 0;
};

} // namespace velmo
