#include "onboarding/WaitlistSheetModel.h"

#include "onboarding/WaitlistRequest.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace velmo {

WaitlistSheetModel::WaitlistSheetModel(QString templateName, QNetworkAccessManager* network, QUrl endpoint,
    int timeoutMs, QObject* parent)
    : QObject(parent)
    , m_templateName(std::move(templateName))
    , m_network(network)
    , m_endpoint(std::move(endpoint))
    , m_timeoutMs(timeoutMs)
{
}

QString WaitlistSheetModel::descriptionText() const
{
    return m_templateName
        + QStringLiteral(" is coming soon. Leave your email and we'll notify you when it's available.");
}

void WaitlistSheetModel::setEmail(const QString& email)
{
    if (email == m_email)
        return;
    const bool could = canJoin();
    m_email = email;
    emit emailChanged();
    if (canJoin() != could)
        emit canJoinChanged();
}

bool WaitlistSheetModel::canJoin() const
{
    return !m_email.isEmpty() && m_email.contains(QLatin1Char('@')) && m_state != SubmitState::loading;
}

void WaitlistSheetModel::join()
{
    if (!canJoin())
        return;
    setState(SubmitState::loading);
    if (!m_network) {
        setState(SubmitState::error);
        return;
    }
    QNetworkReply* reply = m_network->post(WaitlistRequest::request(m_endpoint, m_timeoutMs),
        WaitlistRequest::body(m_email));
    // The reply outlives a closed sheet; its answer then lands nowhere.
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        setState(WaitlistRequest::succeeded(*reply) ? SubmitState::success : SubmitState::error);
    });
}

void WaitlistSheetModel::close()
{
    emit closeRequested();
}

void WaitlistSheetModel::setState(SubmitState state)
{
    if (state == m_state)
        return;
    const bool could = canJoin();
    m_state = state;
    emit stateChanged();
    if (canJoin() != could)
        emit canJoinChanged();
}

} // namespace velmo
