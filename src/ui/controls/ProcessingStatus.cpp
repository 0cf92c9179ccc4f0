#include "ui/controls/ProcessingStatus.h"

namespace velmo {

void ProcessingStatus::setIdle(bool idle)
{
    if (m_idle == idle)
        return;
    const bool showedDescription = showsDescription();
    m_idle = idle;
    emit idleChanged();
    if (showedDescription != showsDescription())
        emit showsDescriptionChanged();
    scheduleStepChange();
}

void ProcessingStatus::setStepKey(const QVariant& key)
{
    if (m_stepKey == key)
        return;
    m_stepKey = key;
    emit stepKeyChanged();
    scheduleStepChange();
}

void ProcessingStatus::setDescription(const QString& description)
{
    if (m_description == description)
        return;
    const bool showedDescription = showsDescription();
    m_description = description;
    emit descriptionChanged();
    if (showedDescription != showsDescription())
        emit showsDescriptionChanged();
}

void ProcessingStatus::componentComplete()
{
    m_shown = true;
    m_appliedIdle = m_idle;
    m_appliedKey = m_stepKey;
    if (m_idle)
        return;
    setAnimating(true);
    ++m_pulseRestarts;
    emit pulseRestartsChanged();
}

void ProcessingStatus::scheduleStepChange()
{
    if (!m_shown || m_stepChangePending)
        return; // the values given before the view is shown are its first step
    m_stepChangePending = true;
    QMetaObject::invokeMethod(this, &ProcessingStatus::applyStep, Qt::QueuedConnection);
}

void ProcessingStatus::applyStep()
{
    m_stepChangePending = false;
    if (m_appliedIdle == m_idle && m_appliedKey == m_stepKey)
        return;
    m_appliedIdle = m_idle;
    m_appliedKey = m_stepKey;
    setAnimating(false);
    if (m_idle)
        return;
    setAnimating(true);
    ++m_pulseRestarts;
    emit pulseRestartsChanged();
}

void ProcessingStatus::setAnimating(bool animating)
{
    if (m_isAnimating == animating)
        return;
    m_isAnimating = animating;
    emit isAnimatingChanged();
}

} // namespace velmo
