#include "shell/PanelWindowFactory.h"

namespace velmo {

void PanelWindowFactory::setMaker(PanelType kind, PanelWindowMaker maker)
{
    if (maker)
        m_makers[kind] = std::move(maker);
    else
        m_makers.erase(kind);
}

bool PanelWindowFactory::canMake(PanelType kind) const { return m_makers.count(kind) > 0; }

std::unique_ptr<PanelWindow> PanelWindowFactory::make(const PanelWindowRequest& request) const
{
    const auto it = m_makers.find(request.kind);
    if (it == m_makers.end())
        return nullptr;
    return it->second(request);
}

} // namespace velmo
