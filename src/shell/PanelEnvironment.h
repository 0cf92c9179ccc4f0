#pragma once
// What the panels need of the app-wide environment: the chosen layout and the
// object their views bind to.
#include "core/PanelLayout.h"

class QObject;

namespace velmo {

class PanelEnvironment {
public:
    virtual ~PanelEnvironment() = default;
    virtual PanelLayout panelLayout() const = 0;
    // The environment as the views see it; its lifetime decides whether the
    // service still has an environment.
    virtual QObject* asObject() = 0;
};

} // namespace velmo
