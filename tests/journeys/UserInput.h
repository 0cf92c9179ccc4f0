#pragma once
// A person at the X display: pointer clicks and key presses go through the X
// server (xdotool) to whichever window has focus, exactly as real input
// would; the app's event loop runs while they are delivered.
#include <QPoint>
#include <QString>
#include <QSize>
#include <QStringList>
#include <optional>

class QQuickItem;
class QWindow;

namespace velmo::journey {

// Where the point `at` of the item is on the screen, as a click there aims;
// none without a window.
std::optional<QPoint> screenPoint(QQuickItem* item, QPointF at);
// Moves the pointer to the item's centre (or to `at`, in item coordinates) and
// clicks; true once the item's window took the press on the item.
bool click(QQuickItem* item);
bool clickAt(QQuickItem* item, QPointF at);
// Points at the item's centre and turns the wheel `clicks` times, `gapMs` apart:
// up for a positive direction, down for a negative one. True once all the
// turns reached the app: its window took every click of the burst and the
// list they turn (the item or the first flickable in it) moved, unless it
// stood at that end already.
bool wheel(QQuickItem* item, int clicks, int direction, int gapMs);
// Sizes the window as the window manager does at a person's drag; true once
// the app has the window at that size (within its minimum and maximum).
bool resize(QWindow* window, QSize size);
// Types the text as key presses into the focused window.
void type(const QString& text);
// Presses keys as xdotool names them, one after the other ("Home", "Left Left", "ctrl+alt+space").
void press(const QString& keys);

// Runs xdotool with the arguments while the app keeps answering.
bool xdotool(const QStringList& arguments);

} // namespace velmo::journey
