#include "ui/controls/SheetFocus.h"

#include <utility>

#include <QKeyEvent>
#include <QMetaMethod>
#include <QQuickItem>
#include <QQuickWindow>

namespace velmo {

SheetFocus::~SheetFocus()
{
    giveKeyboardBack();
}

void SheetFocus::setSheet(QQuickItem* sheet)
{
    if (sheet == m_sheet)
        return;
    if (m_sheet)
        disconnect(m_sheet, nullptr, this, nullptr);
    m_sheet = sheet;
    if (m_sheet) {
        connect(m_sheet, &QQuickItem::windowChanged, this, &SheetFocus::watchWindow);
        connect(m_sheet, &QQuickItem::visibleChanged, this, [this] {
            if (m_sheet && m_sheet->isVisible())
                showing();
            else
                giveKeyboardBack();
        });
    }
    watchWindow();
    emit sheetChanged();
}

void SheetFocus::watchWindow()
{
    // A popup's item is in the window only while it is open; the item the
    // popup belongs to is there all along.
    QQuickWindow* window = m_sheet ? m_sheet->window() : nullptr;
    if (!window && m_sheet && m_popupParent)
        window = m_popupParent->window();
    if (window == m_window)
        return;
    if (m_window) {
        disconnect(m_window, nullptr, this, nullptr);
        // A sheet taken out of its window (a Loader letting it go) has
        // just left the keyboard to the item it sat in.
        if (!window)
            giveKeyboardBack();
        m_window->removeEventFilter(this);
    }
    m_window = window;
    if (!m_window)
        return;
    m_window->installEventFilter(this);
    connect(m_window, &QQuickWindow::activeFocusItemChanged, this, &SheetFocus::noteKeyboard);
    // A window of its own (a prompt) shown with the sheet is activated after
    // it shows, and the activation gives the keyboard again for no key's
    // reason: the first control has it anew, ringed.
    connect(m_window, &QWindow::activeChanged, this, [this] {
        if (m_window && m_window->isActive() && std::exchange(m_firstOnActivation, false))
            giveFirstTheKeyboard();
    });
    noteKeyboard();
    m_host = m_sheet->parentItem();
    if (m_sheet->isVisible())
        showing();
}

void SheetFocus::setPopup(QObject* popup)
{
    if (popup == m_popup)
        return;
    if (m_popup)
        disconnect(m_popup, nullptr, this, nullptr);
    m_popup = popup;
    QQuickItem* item = nullptr;
    for (QObject* child : popup ? popup->children() : QObjectList())
        if (child->inherits("QQuickPopupItem"))
            item = qobject_cast<QQuickItem*>(child);
    // The item the popup belongs to is given after the popup is made.
    if (popup) {
        const QMetaObject* type = popup->metaObject();
        const int changed = type->indexOfSignal("parentChanged()");
        if (changed >= 0)
            connect(popup, type->method(changed), this, metaObject()->method(metaObject()->indexOfSlot("followPopupParent()")));
    }
    setSheet(item);
    followPopupParent();
}

void SheetFocus::followPopupParent()
{
    if (m_popupParent)
        disconnect(m_popupParent, nullptr, this, nullptr);
    m_popupParent = m_popup ? m_popup->property("parent").value<QQuickItem*>() : nullptr;
    if (m_popupParent)
        connect(m_popupParent, &QQuickItem::windowChanged, this, &SheetFocus::watchWindow);
    watchWindow();
}

void SheetFocus::setFirst(QQuickItem* first)
{
    if (first == m_first)
        return;
    m_first = first;
    emit firstChanged();
    if (m_sheet && m_sheet->isVisible() && m_window)
        giveFirstTheKeyboard();
}

void SheetFocus::showing()
{
    rememberKeyboard();
    m_firstOnActivation = m_window && !m_window->isActive();
    giveFirstTheKeyboard();
}

// After the turn that shows the sheet, so that a popup's own opening, which
// gives the keyboard to the popup as a whole, comes first.
void SheetFocus::giveFirstTheKeyboard()
{
    QMetaObject::invokeMethod(this, [this] {
        if (!m_first || !m_sheet || !m_sheet->isVisible() || !m_sheet->isAncestorOf(m_first))
            return;
        // A popup opened again gives its last control the keyboard by
        // itself, with no key's reason: the ring shows once the reason is a key's.
        if (m_first->hasActiveFocus() && m_first->property("focusReason").isValid())
            m_first->setProperty("focusReason", int(Qt::TabFocusReason));
        m_first->forceActiveFocus(Qt::TabFocusReason);
    }, Qt::QueuedConnection);
}

namespace {

// Whether the item is inside a popup: a menu, a dialog.
bool inPopup(const QQuickItem* item)
{
    for (const QQuickItem* up = item; up; up = up->parentItem())
        if (up->inherits("QQuickPopupItem"))
            return true;
    return false;
}

} // namespace

// The last control of the window outside the sheet and outside any popup
// that had the keyboard.
void SheetFocus::noteKeyboard()
{
    QQuickItem* item = m_window ? m_window->activeFocusItem() : nullptr;
    if (!item || holdsSheet(item) || inPopup(item))
        return;
    m_lastOutside = item;
    // A modal dialog keeps the keyboard while it is open: a view behind it
    // that takes the keyboard (as the chat's input does as its window shows)
    // gives it back to the dialog, and has it again as the dialog goes.
    if (m_popup && m_popup->property("modal").toBool() && m_sheet && m_sheet->isVisible()) {
        m_returnTo = item;
        giveFirstTheKeyboard();
    }
}

// The control outside the sheet that has the keyboard as the sheet shows; when
// a menu has it (the sheet opened from a menu), the control the menu opened from.
void SheetFocus::rememberKeyboard()
{
    QQuickItem* before = m_window ? m_window->activeFocusItem() : nullptr;
    if (holdsSheet(before))
        return;
    m_returnTo = inPopup(before) ? m_lastOutside.data() : before;
}

// The sheet, an item inside it, or one it sits (or sat) in.
bool SheetFocus::holdsSheet(const QQuickItem* item) const
{
    if (!item || !m_sheet || item == m_sheet || m_sheet->isAncestorOf(item) || item->isAncestorOf(m_sheet))
        return true;
    // The window's own root: the keyboard is on no control.
    if (m_window && item == m_window->contentItem())
        return true;
    return m_host && (item == m_host || item->isAncestorOf(m_host));
}

// The keyboard goes back where it was, unless it has gone elsewhere since.
void SheetFocus::giveKeyboardBack()
{
    if (!m_window || !m_returnTo || !m_returnTo->isVisible() || !holdsSheet(m_window->activeFocusItem()))
        return;
    QPointer<QQuickItem> to = m_returnTo;
    m_returnTo = nullptr;
    to->forceActiveFocus(Qt::OtherFocusReason);
}

int SheetFocus::tabStep(int key, int modifiers)
{
    const auto held = Qt::KeyboardModifiers(modifiers) & ~Qt::KeypadModifier;
    if (held & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return 0;
    if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && held.testFlag(Qt::ShiftModifier)))
        return -1;
    return key == Qt::Key_Tab ? 1 : 0;
}

QQuickItem* SheetFocus::nextInside(QQuickItem* sheet, QQuickItem* from, bool forward)
{
    if (!sheet || !from)
        return from;
    // The window's chain goes round every control once; the first one met
    // inside the sheet is the next, wrapped at the sheet's ends.
    QQuickItem* item = from;
    for (int steps = 0; steps < 10000; ++steps) {
        item = item->nextItemInFocusChain(forward);
        if (!item || item == from)
            break;
        if (sheet->isAncestorOf(item) && item->isVisible() && item->isEnabled())
            return item;
    }
    return from;
}

bool SheetFocus::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || watched != m_window || !m_sheet || !m_sheet->isVisible())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    QQuickItem* from = m_window->activeFocusItem();
    if (!from || !m_sheet->isAncestorOf(from))
        return false;
    if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier
        && isSignalConnected(QMetaMethod::fromSignal(&SheetFocus::dismissed))) {
        emit dismissed();
        return true;
    }
    const int step = tabStep(key->key(), int(key->modifiers()));
    if (step == 0)
        return false;
    QQuickItem* to = nextInside(m_sheet, from, step > 0);
    if (to && to != from)
        to->forceActiveFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

} // namespace velmo
