#include "shell/PanelKeyFilter.h"

#include "shell/PanelKeys.h"
#include "shell/PanelWindowService.h"

#include <QKeyEvent>

namespace velmo {

PanelKeyFilter::PanelKeyFilter(PanelType kind, PanelWindowService* service, QObject* parent)
    : QObject(parent), m_kind(kind), m_service(service)
{
}

bool PanelKeyFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !m_service)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const PanelKeyAction action = panelKeyAction(m_kind, key->key(), key->modifiers());
    if (action != PanelKeyAction::none && action != PanelKeyAction::escape)
        return m_service->keyPressed(m_kind, key->key(), int(key->modifiers()));
    return QObject::eventFilter(watched, event);
}

} // namespace velmo
