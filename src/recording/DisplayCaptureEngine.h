#pragma once
// Records the primary screen of the X11 display to "rec_<UTC time>.mov" in the
// chosen folder, at its full pixel size, with the pointer and, on request, the
// default sink's monitor. A name taken by an earlier movie or log gets "-1",
// "-2"..., so two recordings in the same second both survive.
#include "recording/CaptureEngine.h"

#include <QDateTime>
#include <QSize>
#include <functional>
#include <memory>

namespace velmo {

class X11ScreenGrab;

class DisplayCaptureEngine : public CaptureEngine {
public:
    using Clock = std::function<QDateTime()>;
    static constexpr const char* kMonitorSource = "@DEFAULT_MONITOR@";

    explicit DisplayCaptureEngine(Clock clock = {});
    ~DisplayCaptureEngine() override;

    QCoro::Task<CaptureStart> startCapture(QString outputDirectory, bool includeAudio) override;
    QCoro::Task<std::optional<QString>> stopCapture() override;
    DisplayInfo displayInfo() const override { return {m_width, m_height, m_scale}; }

    bool isCapturing() const { return m_isCapturing; }
    std::optional<QString> outputPath() const { return m_outputPath; }
    // ffmpeg's places, in the order tried (tests replace them).
    void setFfmpegCandidates(const QStringList& candidates) { m_candidates = candidates; }

    // Logical size times the pixel ratio, rounded, then made even for the encoder.
    static QSize pixelSize(const QSizeF& logical, double devicePixelRatio);
    // "rec_2026-12-13T02-30-41Z"
    static QString baseName(const QDateTime& start);
    // The first of base, base-1, base-2... with neither a movie nor a log in `folder`.
    static QString uniqueBase(const QString& folder, const QString& base);

private:
    Clock m_clock;
    QStringList m_candidates;
    std::unique_ptr<X11ScreenGrab> m_grab;
    bool m_isCapturing = false;
    std::optional<QString> m_outputPath;
    qint64 m_width = 0;
    qint64 m_height = 0;
    qint64 m_scale = 2;
};

} // namespace velmo
