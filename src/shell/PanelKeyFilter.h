#pragma once
// Gives a panel's window-wide keys (Ctrl+W, Shift+Tab in the chat panel where
// no field or control has the keyboard, Ctrl+, Ctrl+Q, F6 and Shift+F6 in any)
// to the panel window service before the focused view sees them. Escape is left
// to the views: the panel answers it only when no view took it.
#include "shell/PanelType.h"

#include <QObject>
#include <QPointer>

namespace velmo {

class PanelFocus;
class PanelWindowService;

class PanelKeyFilter : public QObject {
    Q_OBJECT
public:
    // `focus` follows the watched window's keyboard item.
    PanelKeyFilter(PanelType kind, PanelWindowService* service, PanelFocus* focus, QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PanelType m_kind;
    QPointer<PanelWindowService> m_service;
    QPointer<PanelFocus> m_focus;
};

} // namespace velmo
