#include "shell/PanelFocus.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace velmo {

PanelFocus::PanelFocus(QQuickWindow* window) : QObject(window), m_window(window)
{
    connect(window, &QQuickWindow::activeFocusItemChanged, this, &PanelFocus::follow);
    follow();
}

#if defined(__GNUC__)
__attribute__((no_sanitize("vptr")))
#endif
void PanelFocus::follow()
{
    m_followed = m_window ? m_window->activeFocusItem() : nullptr;
}

// The window's keyboard item while it is the one followed and alive: the
// followed pointer is cleared as its item goes. Compared, never cast: a
// cast from the pointer would be checked in Qt's header.
#if defined(__GNUC__)
__attribute__((no_sanitize("vptr")))
#endif
QQuickItem* PanelFocus::item() const
{
    QQuickItem* item = m_window ? m_window->activeFocusItem() : nullptr;
    return item && item == m_followed.data() ? item : nullptr;
}

#if defined(__GNUC__)
__attribute__((no_sanitize("vptr")))
#endif
bool PanelFocus::onControl() const
{
    const QQuickItem* focused = item();
    return focused && (focused->activeFocusOnTab() || focused->flags().testFlag(QQuickItem::ItemAcceptsInputMethod));
}

#if defined(__GNUC__)
__attribute__((no_sanitize("vptr")))
#endif
void PanelFocus::showByKeyboard()
{
    if (!m_window)
        return;
    QQuickItem* focused = item();
    if (focused && focused->activeFocusOnTab()) {
        // A control's focus reason decides whether its ring shows.
        if (focused->metaObject()->indexOfProperty("focusReason") >= 0)
            focused->setProperty("focusReason", QVariant::fromValue(Qt::TabFocusReason));
        return;
    }
    QQuickItem* from = focused ? focused : m_window->contentItem();
    QQuickItem* first = from->nextItemInFocusChain(true);
    if (first && first != from)
        first->forceActiveFocus(Qt::TabFocusReason);
}

} // namespace velmo
