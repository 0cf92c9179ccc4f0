#pragma once
// A panel environment that only answers the panel layout, for tests that host
// a panel window without the app's environment.
#include "shell/PanelEnvironment.h"

#include <QObject>

namespace velmo::test {

class PanelEnvironmentStub : public PanelEnvironment {
public:
    explicit PanelEnvironmentStub(PanelLayout layout = PanelLayout::fullHeight)
        : m_layout(layout)
    {
    }
    PanelLayout panelLayout() const override { return m_layout; }
    QObject* asObject() override { return &m_object; }

private:
    PanelLayout m_layout;
    QObject m_object;
};

} // namespace velmo::test
