#pragma once
// A person at the X display: pointer clicks and key presses go through the X
// server (xdotool) to whichever window has focus, exactly as real input
// would; the app's event loop runs while they are delivered.
#include <QPoint>
#include <QString>
#include <QStringList>

class QQuickItem;

namespace velmo::journey {

// Moves the pointer to the item's centre (or to `at`, in item coordinates) and clicks.
void click(QQuickItem* item);
void clickAt(QQuickItem* item, QPointF at);
// Points at the item's centre and turns the wheel `clicks` times, `gapMs` apart:
// up for a positive direction, down for a negative one.
void wheel(QQuickItem* item, int clicks, int direction, int gapMs);
// Types the text as key presses into the focused window.
void type(const QString& text);
// Presses keys as xdotool names them, one after the other ("Home", "Left Left", "ctrl+alt+space").
void press(const QString& keys);

// Runs xdotool with the arguments while the app keeps answering.
bool xdotool(const QStringList& arguments);

} // namespace velmo::journey
