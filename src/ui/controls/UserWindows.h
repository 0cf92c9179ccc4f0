#pragma once
// Windows the user opens from the tray or a panel (settings, a diagram's own
// window): the floating panels stay on top of other windows, so such a window
// joins them there and opens above them, whole on its screen's free area and
// centred on it, wherever the window manager would have put it.
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QWindow;

namespace velmo {

// Keeps the window above the panels and places it whole, centred on its
// screen's free area; before its first show.
void placeUserWindow(QWindow& window);

// Shows the window raised above the panels and active.
void presentUserWindow(QWindow& window);

// The same for windows that views make.
class UserWindows : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    // Places the window and shows it, for a window made hidden, above the
    // window of the view that made it.
    Q_INVOKABLE void open(QWindow* window) const;
};

} // namespace velmo
