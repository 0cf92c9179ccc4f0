#pragma once
// The Qt platform theme the app asks for before its application object
// exists: the desktop portal's when the session bus offers the portal and the
// user chose no theme of their own, so every file and folder dialog is the
// desktop's own chooser.
#include <QByteArray>

#include <chrono>

namespace velmo {

inline constexpr char kPortalPlatformTheme[] = "xdgdesktopportal";

// The theme to ask Qt for; empty leaves Qt's own choice, or the user's, alone.
QByteArray platformThemeToUse(bool portalOnSessionBus, const QByteArray& userTheme);

// Whether org.freedesktop.portal.Desktop runs on the session bus or the bus
// can start it. Asked over a connection of its own, closed before returning,
// so it needs no application object; each bus call waits at most `timeout`.
bool desktopPortalOnSessionBus(std::chrono::milliseconds timeout);

// Asks Qt for the portal's theme when the rule above says so. Call before the
// application object exists; returns whether it set QT_QPA_PLATFORMTHEME, which
// the caller clears once Qt has read it, so the app's children never inherit it.
bool choosePlatformTheme();

} // namespace velmo
