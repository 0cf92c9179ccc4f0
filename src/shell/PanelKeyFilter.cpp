#include "shell/PanelKeyFilter.h"

#include "shell/PanelFocus.h"
#include "shell/PanelKeys.h"
#include "shell/PanelWindowService.h"

#include <QKeyEvent>

namespace velmo {

PanelKeyFilter::PanelKeyFilter(PanelType kind, PanelWindowService* service, PanelFocus* focus, QObject* parent)
    : QObject(parent), m_kind(kind), m_service(service), m_focus(focus)
{
}

bool PanelKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !m_service)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // In a text field Shift+Tab is the field's own: the chat input cycles the
    // mode, any other field (the history search, an answer) is left
    // backwards, so a key meant to leave it never changes the mode unseen.
    const bool onControl = m_focus && m_focus->onControl();
    const PanelKeyAction action = panelKeyAction(m_kind, key->key(), key->modifiers(), onControl);
    if (action != PanelKeyAction::none && action != PanelKeyAction::escape)
        return m_service->keyPressed(m_kind, key->key(), int(key->modifiers()));
    return QObject::eventFilter(watched, event);
}

} // namespace velmo
