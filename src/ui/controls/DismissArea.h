#pragma once
// The backdrop of a sheet or an overlay: a single click on it says
// `dismissed`. The second click of a double-click does not: the double-click
// that opened the overlay lands its second click on the overlay's own
// backdrop, and the user meant to open, not to close. Placed over the
// backdrop's whole area, below the sheet's card:
//     DismissArea { anchors.fill: parent; onDismissed: overlay.close() }
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace velmo {

class DismissArea : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit DismissArea(QQuickItem* parent = nullptr);

    // Whether a press and its release make a click that dismisses: the left
    // button, a press that was no double-click's second, a release on the area.
    static bool dismisses(Qt::MouseButton button, bool secondOfDoubleClick, bool releasedInside);

signals:
    void dismissed();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseUngrabEvent() override;

private:
    bool m_pressed = false;
    bool m_secondOfDoubleClick = false;
};

} // namespace velmo
