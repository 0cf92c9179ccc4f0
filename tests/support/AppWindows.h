#pragma once
// What a person would see of the real app on the test's X server: its mapped
// windows, found with xdotool.
#include <QSize>
#include <QStringList>

class QWindow;

namespace velmo::test {

// How long a test waits on the window manager (mapping, focusing, stacking a
// window): a loaded machine has taken seconds where an idle one takes
// milliseconds.
constexpr int kWindowManagerWaitMs = 30000;

// The window the window manager reports as active, as "0x..." (xprop's form).
QString activeWindowId();
// A window's X id in the same form.
QString windowIdOf(const QWindow* window);

// The client windows by X id, bottom first, as the window manager stacks them.
QStringList stackingOrder();

// Runs a short helper program and returns its trimmed standard output.
QString runTool(const QString& program, const QStringList& arguments);

// Runs xdotool (a key press, a click) and says whether it finished in time:
// an X server that stops answering shows as a failed step, not a test that
// waits until it is killed.
bool xdotool(const QStringList& arguments);

// The app's mapped windows by X id, without the browser's off-screen parking
// window (it holds unshown tabs and is no panel).
QStringList appWindows(qint64 pid);

// Waits until the app shows exactly `count` windows on two looks in a row
// (windows made and hidden at start can flicker into one look), and returns
// them sorted; empty when they never settled within `timeoutMs`.
QStringList waitForSteadyAppWindows(qint64 pid, int count, int timeoutMs);

QString windowName(const QString& window);
QString windowGeometry(const QString& window);
// Width and height from xdotool's "Geometry: WxH" line.
QSize windowSize(const QString& window);

// Each window's id, name and geometry, for a failure's message.
QByteArray describeWindows(const QStringList& windows);

} // namespace velmo::test
