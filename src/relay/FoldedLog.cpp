#include "relay/FoldedLog.h"

#include "core/Log.h"

#include <utility>

namespace velmo {

FoldedLog::FoldedLog(QObject* parent) : QObject(parent)
{
    m_timer.setInterval(kPeriodMs);
    connect(&m_timer, &QTimer::timeout, this, &FoldedLog::flush);
}

FoldedLog::~FoldedLog()
{
    blockSignals(true); // its owner is going too
    flush();
}

bool FoldedLog::warn(const QString& kind, const QString& line)
{
    const auto found = m_folds.find(kind);
    if (found != m_folds.end()) {
        found->line = line;
        ++found->repeats;
        return false;
    }
    logWarning(relay) << line;
    m_folds.insert(kind, {line, 0});
    if (!m_timer.isActive())
        m_timer.start();
    return true;
}

void FoldedLog::flush()
{
    const QHash<QString, Fold> folds = std::exchange(m_folds, {});
    m_timer.stop();
    for (auto it = folds.constBegin(); it != folds.constEnd(); ++it) {
        if (it->repeats == 0)
            continue;
        logWarning(relay) << QStringLiteral("%1 (and %2 more like it)").arg(it->line).arg(it->repeats);
        emit folded(it.key(), it->repeats);
    }
}

} // namespace velmo
