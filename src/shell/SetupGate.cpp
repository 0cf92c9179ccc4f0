#include "shell/SetupGate.h"

#include "core/Log.h"

namespace velmo {

SetupGate::SetupGate(QObject* parent) : QObject(parent) {}

void SetupGate::setSetupComplete(bool complete)
{
    if (complete == m_setupComplete)
        return;
    m_setupComplete = complete;
    emit setupCompleteChanged();
}

void SetupGate::appeared()
{
    if (!m_setupComplete && m_makeSetupModel) {
        // A fresh controller per showing; the old one stops its polls as it goes.
        QObject* previous = m_setupModel;
        m_setupModel = m_makeSetupModel(this);
        emit setupModelChanged();
        delete previous;
    }
    emit updateCheckRequested();
}

bool SetupGate::claimHandoff()
{
    if (m_handedOff)
        return false;
    m_handedOff = true;
    return true;
}

void SetupGate::readyContentShown()
{
    if (!m_setupComplete || !claimHandoff())
        return;
    logDebug(app) << QStringLiteral("rootView: Setup already complete, initializing...");
    emit alreadySetup();
    // Once set up, the root window stays hidden, so no appearance asks for
    // the update check: the start asks once.
    emit updateCheckRequested();
}

void SetupGate::setupFlowCompleted()
{
    logInfo(app) << QStringLiteral("rootView: handoff confirmed, transitioning to floating panels...");
    if (claimHandoff())
        emit setupHandoff();
}

} // namespace velmo
