#pragma once
// What the recording service needs of a screen capture: start into a folder,
// stop and hand back the movie, and the size of what was captured. The real
// one is DisplayCaptureEngine; tests give fakes.
#include "recording/TimestampLog.h"

#include <QString>
#include <optional>
#include <variant>
#include <qcoro/qcorotask.h>

namespace velmo {

enum class DisplayCaptureError { noX11Display, noDisplayAvailable, ffmpegNotFound, folderNotCreated, writerFailed };

struct CaptureFailure {
    DisplayCaptureError error = DisplayCaptureError::writerFailed;
    QString detail;
    // The text the user sees ("Screen recording needs an X11 display").
    QString text() const;
};

// The movie's path, or why the capture did not start.
using CaptureStart = std::variant<QString, CaptureFailure>;

class CaptureEngine {
public:
    virtual ~CaptureEngine() = default;
    virtual QCoro::Task<CaptureStart> startCapture(QString outputDirectory, bool includeAudio) = 0;
    // The movie's path, or none when nothing was recording.
    virtual QCoro::Task<std::optional<QString>> stopCapture() = 0;
    // The size and scale of the last start, for the activity log.
    virtual DisplayInfo displayInfo() const = 0;
};

} // namespace velmo
