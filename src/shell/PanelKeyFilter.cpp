#include "shell/PanelKeyFilter.h"

#include "shell/PanelKeys.h"
#include "shell/PanelWindowService.h"

#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace velmo {

namespace {

// Whether the keyboard is on a control Tab reaches (a button, a row) or in a
// text field, which take Shift+Tab themselves: the chat input cycles the mode,
// any other field (the history search, an answer) is left backwards, so a
// key meant to leave it never changes the mode unseen.
bool focusOnControl(QObject* watched)
{
    const auto* window = qobject_cast<QQuickWindow*>(watched);
    const QQuickItem* item = window ? window->activeFocusItem() : nullptr;
    return item && (item->activeFocusOnTab() || item->flags().testFlag(QQuickItem::ItemAcceptsInputMethod));
}

} // namespace

PanelKeyFilter::PanelKeyFilter(PanelType kind, PanelWindowService* service, QObject* parent)
    : QObject(parent), m_kind(kind), m_service(service)
{
}

bool PanelKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !m_service)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const PanelKeyAction action = panelKeyAction(m_kind, key->key(), key->modifiers(), focusOnControl(watched));
    if (action != PanelKeyAction::none && action != PanelKeyAction::escape)
        return m_service->keyPressed(m_kind, key->key(), int(key->modifiers()));
    return QObject::eventFilter(watched, event);
}

} // namespace velmo
