#include "ui/controls/SheetFocus.h"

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
                rememberKeyboard();
            else
                giveKeyboardBack();
        });
    }
    watchWindow();
    emit sheetChanged();
}

void SheetFocus::watchWindow()
{
    QQuickWindow* window = m_sheet ? m_sheet->window() : nullptr;
    if (window == m_window)
        return;
    if (m_window) {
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
    m_host = m_sheet->parentItem();
    if (m_sheet->isVisible())
        rememberKeyboard();
}

// The control outside the sheet that has the keyboard as the sheet shows.
void SheetFocus::rememberKeyboard()
{
    if (QQuickItem* before = m_window ? m_window->activeFocusItem() : nullptr; !holdsSheet(before))
        m_returnTo = before;
}

// The sheet, an item inside it, or one it sits (or sat) in.
bool SheetFocus::holdsSheet(const QQuickItem* item) const
{
    if (!item || !m_sheet || item == m_sheet || m_sheet->isAncestorOf(item) || item->isAncestorOf(m_sheet))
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
