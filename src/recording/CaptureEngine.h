#pragma once
// What the recording service needs of a screen capture: start into a folder,
// stop and hand back the movie, the size of what was captured, and word when
// the capture ends by itself. The real one is DisplayCaptureEngine; tests give
// fakes.
#include "recording/TimestampLog.h"

#include <QString>
#include <functional>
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

    // Called when a running capture ends without being asked to (its writer
    // died); the movie up to then stays where startCapture said.
    using FailureHandler = std::function<void(const CaptureFailure&)>;
    void setFailureHandler(FailureHandler handler) { m_onFailure = std::move(handler); }

protected:
    void reportFailure(const CaptureFailure& failure)
    {
        if (m_onFailure)
            m_onFailure(failure);
    }

private:
    FailureHandler m_onFailure;
};

} // namespace velmo
