#include "settings/MeetingPermissionProbes.h"

#include "platform/LoginEnvironment.h"

#include <QDir>
#include <QFutureWatcher>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

namespace velmo {

namespace SpeechModels {

QString defaultRoot() { return QStringLiteral("/usr/share/pocketsphinx/model"); }

bool hasModel(const QString& root, AppLocale locale)
{
    const QString code = rawValue(locale);
    const QStringList folders = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& folder : folders) {
        if (folder == code || folder.startsWith(code + QLatin1Char('-')))
            return true;
    }
    return false;
}

} // namespace SpeechModels

namespace ScreenCaptureProbe {

bool hasX11Display(const QProcessEnvironment& environment)
{
    return !environment.value(QStringLiteral("DISPLAY")).isEmpty()
        && environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty()
        && environment.value(QStringLiteral("XDG_SESSION_TYPE")) != QLatin1String("wayland");
}

bool listsX11Grab(const QByteArray& devicesOutput)
{
    static const QRegularExpression line(QStringLiteral("^\\s*D\\S*\\s+x11grab\\b"), QRegularExpression::MultilineOption);
    return line.match(QString::fromUtf8(devicesOutput)).hasMatch();
}

} // namespace ScreenCaptureProbe

namespace {

constexpr int kFfmpegTimeoutMs = 5000;

// ffmpeg runs from the login environment, as the recorder will run it.
void probeScreen(std::function<void(bool)> done)
{
    if (!ScreenCaptureProbe::hasX11Display(QProcessEnvironment::systemEnvironment())) {
        done(false);
        return;
    }
    auto* watcher = new QFutureWatcher<QProcessEnvironment>();
    QObject::connect(watcher, &QFutureWatcher<QProcessEnvironment>::finished, watcher, [watcher, done] {
        watcher->deleteLater();
        auto* ffmpeg = new QProcess();
        ffmpeg->setProcessEnvironment(LoginEnvironment::forChild(watcher->result()));
        ffmpeg->setStandardInputFile(QProcess::nullDevice());
        auto answered = std::make_shared<bool>(false);
        const auto finish = [ffmpeg, done, answered](bool ok) {
            if (*answered)
                return;
            *answered = true;
            done(ok);
            ffmpeg->kill();
            ffmpeg->deleteLater();
        };
        QObject::connect(ffmpeg, &QProcess::finished, ffmpeg, [ffmpeg, finish] {
            finish(ScreenCaptureProbe::listsX11Grab(ffmpeg->readAllStandardOutput()));
        });
        QObject::connect(ffmpeg, &QProcess::errorOccurred, ffmpeg, [finish](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                finish(false);
        });
        QTimer::singleShot(kFfmpegTimeoutMs, ffmpeg, [finish] { finish(false); });
        ffmpeg->start(QStringLiteral("ffmpeg"), {QStringLiteral("-hide_banner"), QStringLiteral("-devices")});
    });
    watcher->setFuture(LoginEnvironment::shared());
}

} // namespace

MeetingPermissionProbes MeetingPermissionProbes::system()
{
    return {
        [] { return !QMediaDevices::audioInputs().isEmpty(); },
        [](AppLocale locale) { return SpeechModels::hasModel(SpeechModels::defaultRoot(), locale); },
        probeScreen,
    };
}

} // namespace velmo
