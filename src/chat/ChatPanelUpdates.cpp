// The update notices of the chat panel, made from the app's update gate.
#include "chat/ChatPanelController.h"

#include "chat/ChatEnvironment.h"
#include "chat/ChatViewModel.h"
#include "provisioning/UpdateGateService.h"

namespace velmo {

void ChatPanelController::followUpdateGate()
{
    ChatEnvironment* env = m_chat ? m_chat->environment() : nullptr;
    UpdateGateService* gate = env ? env->updateGate() : nullptr;
    if (gate != m_followedGate) {
        if (m_followedGate)
            disconnect(m_followedGate, nullptr, this, nullptr);
        m_followedGate = gate;
        m_noticeState = -1;
        if (gate)
            connect(gate, &UpdateGateService::stateChanged, this, &ChatPanelController::followUpdateGate);
    }
    const int state = gate ? int(gate->state()) : -1;
    if (state == m_noticeState)
        return;
    m_noticeState = state;
    m_updateBanner.reset();
    m_updateRequired.reset();
    if (gate && gate->config()) {
        if (gate->state() == UpdateGateService::State::updateRequired)
            m_updateRequired = std::make_unique<UpdateRequiredModel>(*gate->config(), gate->releasePage());
        else if (gate->state() == UpdateGateService::State::updateAvailable && env->settingsStore())
            m_updateBanner = std::make_unique<UpdateBannerModel>(*gate->config(), env->settingsStore());
    }
    emit updateNoticeChanged();
}

} // namespace velmo
