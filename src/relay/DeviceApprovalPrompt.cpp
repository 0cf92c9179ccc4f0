#include "relay/DeviceApprovalPrompt.h"

namespace velmo {

DeviceApprovalPrompt::DeviceApprovalPrompt(DeviceApprovalRequest request, std::function<void(bool)> answer, QObject* parent)
    : QObject(parent), m_request(std::move(request)), m_answer(std::move(answer))
{
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, [this] {
        m_secondsLeft = qMax(0, m_secondsLeft - 1);
        emit secondsLeftChanged();
        if (m_secondsLeft == 0)
            finish(false);
    });
    m_tick.start();
}

QString DeviceApprovalPrompt::message() const
{
    const QString who = m_request.deviceName.isEmpty()
        ? QStringLiteral("A mobile device (%1\u2026)").arg(m_request.deviceIdPrefix)
        : QStringLiteral("\u201C%1\u201D (%2\u2026)").arg(m_request.deviceName, m_request.deviceIdPrefix);
    return who + QStringLiteral(" wants to connect to Velmo. This will give it full access to your current workspace.\n\n"
                                "Do you want to approve this device?");
}

void DeviceApprovalPrompt::finish(bool approved)
{
    if (!m_answer)
        return;
    m_tick.stop();
    auto answer = std::move(m_answer);
    m_answer = nullptr;
    answer(approved);
    emit finished(approved);
}

} // namespace velmo
