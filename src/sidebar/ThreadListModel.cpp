#include "sidebar/ThreadListModel.h"

#include "core/RelativeDate.h"
#include "sidebar/ThreadRules.h"

namespace velmo {

ThreadListModel::ThreadListModel(QObject* parent)
    : QAbstractListModel(parent)
    , m_clock([] { return QDateTime::currentDateTime(); })
{
}

int ThreadListModel::indexOf(const QObject* thread) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i] == thread)
            return static_cast<int>(i);
    return -1;
}

void ThreadListModel::setThreads(const QList<RoutineExecution*>& threads)
{
    const int before = count();
    for (int i = count() - 1; i >= 0; --i) {
        RoutineExecution* thread = m_rows[i];
        if (thread && threads.contains(thread))
            continue;
        beginRemoveRows({}, i, i);
        if (thread)
            disconnect(thread, nullptr, this, nullptr);
        m_rows.erase(m_rows.begin() + i);
        endRemoveRows();
    }
    for (int i = 0; i < threads.size(); ++i) {
        RoutineExecution* wanted = threads[i];
        if (i < count() && m_rows[i] == wanted)
            continue;
        const int from = indexOf(wanted);
        if (from > i) {
            beginMoveRows({}, from, from, {}, i);
            auto moved = m_rows[from];
            m_rows.erase(m_rows.begin() + from);
            m_rows.insert(m_rows.begin() + i, moved);
            endMoveRows();
        } else {
            beginInsertRows({}, i, i);
            m_rows.insert(m_rows.begin() + i, QPointer<RoutineExecution>(wanted));
            watch(wanted);
            endInsertRows();
        }
    }
    if (count() != before)
        emit countChanged();
}

void ThreadListModel::watch(RoutineExecution* thread)
{
    const auto changed = [this, thread] { threadChanged(thread); };
    for (auto signal : {&RoutineExecution::titleChanged, &RoutineExecution::agentChanged,
             &RoutineExecution::lastInteractionAtChanged, &RoutineExecution::stepsChanged,
             &RoutineExecution::statusChanged, &RoutineExecution::logsChanged, &RoutineExecution::isProcessingChanged,
             &RoutineExecution::pendingQuestionsChanged, &RoutineExecution::messagesChanged})
        connect(thread, signal, this, changed);
    // A thread deleted under the list leaves its row empty until the next list.
    connect(thread, &QObject::destroyed, this, [this](QObject* gone) { threadChanged(gone); });
}

void ThreadListModel::threadChanged(QObject* thread)
{
    const int row = indexOf(thread);
    if (row >= 0)
        emit dataChanged(index(row), index(row));
}

void ThreadListModel::setSelectedId(const std::optional<QUuid>& id)
{
    if (m_selectedId == id)
        return;
    m_selectedId = id;
    if (!m_rows.empty())
        emit dataChanged(index(0), index(count() - 1), {IsSelectedRole});
}

void ThreadListModel::refreshAges()
{
    if (!m_rows.empty())
        emit dataChanged(index(0), index(count() - 1), {AgeTextRole});
}

RoutineExecution* ThreadListModel::threadAt(int row) const
{
    return row >= 0 && row < count() ? m_rows[row].data() : nullptr;
}

int ThreadListModel::rowOf(const QUuid& id) const
{
    for (int i = 0; i < count(); ++i)
        if (m_rows[i] && m_rows[i]->id() == id)
            return i;
    return -1;
}

int ThreadListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ThreadListModel::data(const QModelIndex& index, int role) const
{
    const RoutineExecution* thread = threadAt(index.row());
    if (!thread || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    switch (role) {
    case ThreadIdRole:
        return thread->id().toString(QUuid::WithoutBraces);
    case TitleRole:
        return thread->title();
    case AgentNameRole:
        return thread->agent().name;
    case AgeTextRole:
        return relativeDateText(thread->lastInteractionAt(), m_clock(), RelativeDateStyle::abbreviated);
    case IsSelectedRole:
        return m_selectedId && *m_selectedId == thread->id();
    case HasQuestionsRole:
        return !thread->pendingQuestions().isEmpty();
    case QuestionToolTipRole:
        return QStringLiteral("%1 question(s) waiting for your response").arg(thread->pendingQuestions().size());
    case IsWorkingRole:
        return thread->isProcessing();
    case MarkRole:
        return rawValue(instanceCardMark(thread->isProcessing(), thread->status()));
    case HasStepFractionRole:
        return stepFraction(thread->steps(), thread->currentStepIndex()).has_value();
    case StepFractionRole:
        return stepFraction(thread->steps(), thread->currentStepIndex()).value_or(0.0);
    case ProgressTintRole:
        return progressTint(thread->status());
    case HasActivityLineRole:
        return activityLine(thread->logs()).has_value();
    case ActivityLineRole:
        return activityLine(thread->logs()).value_or(QString());
    default:
        return {};
    }
}

QHash<int, QByteArray> ThreadListModel::roleNames() const
{
    return {
        {ThreadIdRole, "threadId"},
        {TitleRole, "title"},
        {AgentNameRole, "agentName"},
        {AgeTextRole, "ageText"},
        {IsSelectedRole, "isSelected"},
        {HasQuestionsRole, "hasQuestions"},
        {QuestionToolTipRole, "questionToolTip"},
        {IsWorkingRole, "isWorking"},
        {MarkRole, "mark"},
        {HasStepFractionRole, "hasStepFraction"},
        {StepFractionRole, "stepFraction"},
        {ProgressTintRole, "progressTint"},
        {HasActivityLineRole, "hasActivityLine"},
        {ActivityLineRole, "activityLine"},
    };
}

} // namespace velmo
