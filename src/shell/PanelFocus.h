#pragma once
// The item that has a panel window's keyboard, followed as the window moves
// it, so that what the panel's keys read of it is read of a live item.
// The item may be a web page's own (Qt WebEngine's), whose library is built
// without type information: the undefined-behaviour sanitizer cannot check
// its type at a member call and reports it, so the reads here leave that
// check out, and the followed pointer is what keeps them on a live item.
#include <QObject>
#include <QPointer>

class QQuickItem;
class QQuickWindow;

namespace velmo {

class PanelFocus : public QObject {
    Q_OBJECT
public:
    // Follows `window`'s keyboard item; a child of the window.
    explicit PanelFocus(QQuickWindow* window);

    // Whether the keyboard is on a control Tab reaches (a button, a row) or
    // in a text field.
    bool onControl() const;
    // A control keeps the focus it had when the keyboard left the window,
    // drawn now as reached by a key; elsewhere (the content's own scope, or
    // nothing) the first control takes it.
    void showByKeyboard();

private:
    void follow();
    QQuickItem* item() const;

    QPointer<QQuickWindow> m_window;
    // Held as an object: a pointer to an item would cast it at each read.
    QPointer<QObject> m_followed;
};

} // namespace velmo
