#pragma once
// The three things meeting capture needs, asked without prompting anyone: an
// audio input, an offline speech model for the language, and a display that
// ffmpeg can record (an X11 display and an ffmpeg that lists x11grab).
#include "core/UserProfile.h"

#include <QProcessEnvironment>
#include <QString>
#include <functional>

namespace velmo {

struct MeetingPermissionProbes {
    std::function<bool()> hasMicrophone;
    std::function<bool(AppLocale)> hasSpeechModel;
    // Answers once, through the callback, on the main thread.
    std::function<void(std::function<void(bool)>)> canRecordScreen;

    // The machine's own: QMediaDevices, the pocketsphinx models, ffmpeg in the login environment.
    static MeetingPermissionProbes system();
};

namespace SpeechModels {
// The installed pocketsphinx models: one folder per language, "en-us", "fr-fr"...
QString defaultRoot();
bool hasModel(const QString& root, AppLocale locale);
} // namespace SpeechModels

namespace ScreenCaptureProbe {
// Whether the session is X11 (a DISPLAY and no Wayland session).
bool hasX11Display(const QProcessEnvironment& environment);
// Whether `ffmpeg -hide_banner -devices` output lists the x11grab input.
bool listsX11Grab(const QByteArray& devicesOutput);
} // namespace ScreenCaptureProbe

} // namespace velmo
