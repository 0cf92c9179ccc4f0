#include "agents/sessions/ProcessConcurrencyGate.h"

#include "core/Log.h"
#include <QPointer>
#include <QTimer>

namespace velmo {

QString describe(GateRefusal refusal)
{
    switch (refusal) {
    case GateRefusal::timedOut: return QStringLiteral("timed out after 300 s in queue");
    case GateRefusal::cancelled: return QStringLiteral("cancelled");
    }
    return {};
}

ProcessConcurrencyGate::ProcessConcurrencyGate(int maxConcurrent, Clock clock, QObject* parent)
    : QObject(parent)
    , m_maxConcurrent(maxConcurrent)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
{
}

void ProcessConcurrencyGate::acquire(BootPriority priority, const QString& label, Completion completion)
{
    // A new boot never overtakes a queued one of equal or higher priority.
    const bool immediate = priority == BootPriority::manual
        || (m_activeSlots < m_maxConcurrent && !waiterAhead(priority));
    if (immediate) {
        setActiveSlots(m_activeSlots + 1);
        logDebug(agent) << QStringLiteral("ProcessGate: granted %1 (%2), %3/%4 active")
                .arg(label, rawValue(priority)).arg(m_activeSlots).arg(m_maxConcurrent);
        if (completion)
            completion(GateDecision{});
        return;
    }
    m_queue.append(QueuedBoot{m_nextTicket++, priority, m_clock(), label, std::move(completion)});
    logInfo(agent) << QStringLiteral("ProcessGate: queued %1 (%2), %3 waiting")
            .arg(label, rawValue(priority)).arg(m_queue.size());
    emit queueChanged();
}

bool ProcessConcurrencyGate::waiterAhead(BootPriority priority) const
{
    for (const auto& entry : m_queue)
        if (queueRank(entry.priority) >= queueRank(priority))
            return true;
    return false;
}

qsizetype ProcessConcurrencyGate::nextToGrant() const
{
    qsizetype best = -1;
    for (qsizetype i = 0; i < m_queue.size(); ++i)
        if (best < 0 || queueRank(m_queue[i].priority) > queueRank(m_queue[best].priority))
            best = i;
    return best;
}

void ProcessConcurrencyGate::release()
{
    setActiveSlots(qMax(0, m_activeSlots - 1));

    const QDateTime now = m_clock();
    QList<QueuedBoot> expired;
    for (qsizetype i = 0; i < m_queue.size();) {
        const auto& entry = m_queue[i];
        if (canExpire(entry.priority) && entry.queuedAt.secsTo(now) > kQueueExpirySeconds)
            expired.append(m_queue.takeAt(i));
        else
            ++i;
    }

    QList<QueuedBoot> granted;
    while (m_activeSlots < m_maxConcurrent && !m_queue.isEmpty()) {
        granted.append(m_queue.takeAt(nextToGrant()));
        setActiveSlots(m_activeSlots + 1);
    }

    if (!expired.isEmpty() || !granted.isEmpty())
        emit queueChanged();
    for (auto& entry : expired) {
        logWarning(agent) << QStringLiteral("ProcessGate: %1 (%2) %3")
                .arg(entry.label, rawValue(entry.priority), describe(GateRefusal::timedOut));
        deliver(std::move(entry.completion), GateDecision{GateRefusal::timedOut});
    }
    for (auto& entry : granted) {
        logInfo(agent) << QStringLiteral("ProcessGate: granted %1 (%2) after waiting, %3/%4 active")
                .arg(entry.label, rawValue(entry.priority)).arg(m_activeSlots).arg(m_maxConcurrent);
        deliver(std::move(entry.completion), GateDecision{});
    }
}

QList<ProcessConcurrencyGate::QueuedBoot> ProcessConcurrencyGate::takeQueue()
{
    QList<QueuedBoot> taken;
    taken.swap(m_queue);
    if (!taken.isEmpty())
        emit queueChanged();
    for (auto& entry : taken)
        deliver(std::move(entry.completion), GateDecision{GateRefusal::cancelled});
    return taken;
}

void ProcessConcurrencyGate::reset()
{
    const auto cleared = takeQueue().size();
    setActiveSlots(0);
    logInfo(agent) << QStringLiteral("ProcessGate: RESET — cleared %1 queued, slots zeroed").arg(cleared);
}

void ProcessConcurrencyGate::cancelQueued()
{
    const auto cleared = takeQueue().size();
    if (cleared > 0)
        logInfo(agent) << QStringLiteral("ProcessGate: cancelled %1 queued").arg(cleared);
}

ProcessConcurrencyGate::Awaiter ProcessConcurrencyGate::acquireAsync(BootPriority priority, const QString& label)
{
    return Awaiter(this, priority, label);
}

void ProcessConcurrencyGate::setActiveSlots(int count)
{
    if (count == m_activeSlots)
        return;
    m_activeSlots = count;
    emit activeSlotsChanged();
}

// Waiters resume on a later turn of the event loop, so a waiter that boots
// or releases at once never re-enters the gate while it is rearranging.
void ProcessConcurrencyGate::deliver(Completion completion, GateDecision decision)
{
    if (!completion)
        return;
    QTimer::singleShot(0, this, [completion = std::move(completion), decision] { completion(decision); });
}

} // namespace velmo
