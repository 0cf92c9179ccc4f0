#include "recording/DisplayCaptureEngine.h"

#include "core/Iso8601.h"
#include "core/Log.h"
#include "core/NumberText.h"
#include "platform/LoginEnvironment.h"
#include "platform/X11ScreenGrab.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace velmo {

QString CaptureFailure::text() const
{
    switch (error) {
    case DisplayCaptureError::noX11Display: return QStringLiteral("Screen recording needs an X11 display");
    case DisplayCaptureError::noDisplayAvailable: return QStringLiteral("No display available for screen capture");
    case DisplayCaptureError::ffmpegNotFound: return QStringLiteral("ffmpeg not found. Install with: sudo apt install ffmpeg");
    case DisplayCaptureError::folderNotCreated: return QStringLiteral("Could not create the folder ") + detail;
    case DisplayCaptureError::writerFailed: return QStringLiteral("Video writer failed: ") + detail;
    }
    return {};
}

DisplayCaptureEngine::DisplayCaptureEngine(Clock clock)
    : m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
    , m_candidates(X11ScreenGrab::defaultFfmpegCandidates())
{
}

DisplayCaptureEngine::~DisplayCaptureEngine() = default;

QSize DisplayCaptureEngine::pixelSize(const QSizeF& logical, double devicePixelRatio)
{
    const auto even = [&](double points) {
        const auto pixels = qint64(std::lround(points * devicePixelRatio));
        return int(pixels - pixels % 2);
    };
    return {even(logical.width()), even(logical.height())};
}

QString DisplayCaptureEngine::baseName(const QDateTime& start)
{
    return QStringLiteral("rec_") + isoDateTimeTextWholeSeconds(start).replace(QLatin1Char(':'), QLatin1Char('-'));
}

QString DisplayCaptureEngine::uniqueBase(const QString& folder, const QString& base)
{
    const QDir dir(folder);
    for (int n = 0;; ++n) {
        const QString name = n == 0 ? base : QStringLiteral("%1-%2").arg(base).arg(n);
        if (!QFileInfo::exists(dir.filePath(name + QStringLiteral(".mov")))
            && !QFileInfo::exists(dir.filePath(name + QStringLiteral(".json"))))
            return name;
    }
}

QCoro::Task<CaptureStart> DisplayCaptureEngine::startCapture(QString outputDirectory, bool includeAudio)
{
    // A copy: QCoro moves from an lvalue of another type that it is given, which
    // would empty the path the stop hands back.
    if (m_isCapturing && m_outputPath)
        co_return CaptureStart(*m_outputPath);
    if (QGuiApplication::platformName() != QLatin1String("xcb") || qEnvironmentVariableIsEmpty("DISPLAY"))
        co_return CaptureFailure{DisplayCaptureError::noX11Display, {}};
    if (!QDir().mkpath(outputDirectory))
        co_return CaptureFailure{DisplayCaptureError::folderNotCreated, outputDirectory};
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        co_return CaptureFailure{DisplayCaptureError::noDisplayAvailable, {}};
    const auto ffmpeg = X11ScreenGrab::findProgram(m_candidates);
    if (!ffmpeg)
        co_return CaptureFailure{DisplayCaptureError::ffmpegNotFound, {}};

    const double ratio = screen->devicePixelRatio();
    const QRect geometry = screen->geometry();
    const QSize size = pixelSize(geometry.size(), ratio);
    m_width = size.width();
    m_height = size.height();
    m_scale = std::max<qint64>(1, qint64(ratio)); // the log's scale is the truncated ratio
    logDebug(zen) << QStringLiteral("captureEngine: Display %1x%2 @ %3x → %4x%5")
                         .arg(geometry.width()).arg(geometry.height()).arg(m_scale).arg(m_width).arg(m_height);

    const QString base = uniqueBase(outputDirectory, baseName(m_clock()));
    const QString movie = QDir(outputDirectory).filePath(base + QStringLiteral(".mov"));
    ScreenGrabSettings settings{*ffmpeg, qEnvironmentVariable("DISPLAY"), size,
        QPoint(int(std::lround(geometry.x() * ratio)), int(std::lround(geometry.y() * ratio))),
        includeAudio ? std::optional<QString>(QString::fromLatin1(kMonitorSource)) : std::nullopt, movie};
    m_grab = std::make_unique<X11ScreenGrab>();
    X11ScreenGrab* grab = m_grab.get();
    const auto failure = co_await grab->start(settings, LoginEnvironment::forChild(QProcessEnvironment::systemEnvironment()));
    if (failure)
        co_return CaptureFailure{DisplayCaptureError::writerFailed, *failure};
    m_outputPath = movie;
    m_isCapturing = true;
    QObject::connect(grab, &X11ScreenGrab::failedWhileCapturing, grab, [this](const QString& reason) {
        m_isCapturing = false;
        logError(zen) << QStringLiteral("captureEngine: ") + reason;
        reportFailure(CaptureFailure{DisplayCaptureError::writerFailed, reason});
    });
    logDebug(zen) << QStringLiteral("captureEngine: Recording started → ") + QFileInfo(movie).fileName();
    co_return movie;
}

QCoro::Task<std::optional<QString>> DisplayCaptureEngine::stopCapture()
{
    if (!m_isCapturing)
        co_return std::nullopt;
    m_isCapturing = false;
    logDebug(zen) << QStringLiteral("captureEngine: Stopping capture...");
    if (m_grab)
        co_await m_grab->stop();
    const std::optional<QString> movie = m_outputPath;
    if (!movie)
        co_return std::nullopt;
    const QFileInfo info(*movie);
    logDebug(zen) << QStringLiteral("captureEngine: Recording saved (%1) → %2").arg(megabytesText(info.size()), info.fileName());
    co_return movie;
}

} // namespace velmo
