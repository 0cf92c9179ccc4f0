#pragma once
// A list of agent threads for the sidebar's cards and rows, kept in step with
// the list it is given by row removes, moves and inserts, and redrawn row by
// row as each thread changes, so cards keep their state while threads stream.
#include "agents/sessions/thread/RoutineExecution.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QQmlEngine>
#include <functional>
#include <optional>
#include <vector>

namespace velmo {

class ThreadListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("threads come from the sidebar")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        ThreadIdRole = Qt::UserRole + 1,
        TitleRole,
        AgentNameRole,
        AgeTextRole,
        IsSelectedRole,
        HasQuestionsRole,
        QuestionToolTipRole,
        IsWorkingRole,
        // The agent thread card's mark: none, spinner, running, failed, completed.
        MarkRole,
        HasStepFractionRole,
        StepFractionRole,
        ProgressTintRole,
        HasActivityLineRole,
        ActivityLineRole,
    };
    Q_ENUM(Role)

    using Clock = std::function<QDateTime()>;

    explicit ThreadListModel(QObject* parent = nullptr);

    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setThreads(const QList<RoutineExecution*>& threads);
    void setSelectedId(const std::optional<QUuid>& id);
    // Rewrites the relative ages (the clock moved on).
    void refreshAges();
    RoutineExecution* threadAt(int row) const;
    int rowOf(const QUuid& id) const;

    int count() const { return static_cast<int>(m_rows.size()); }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    void watch(RoutineExecution* thread);
    void threadChanged(QObject* thread);
    int indexOf(const QObject* thread) const;

    std::vector<QPointer<RoutineExecution>> m_rows;
    std::optional<QUuid> m_selectedId;
    Clock m_clock;
};

} // namespace velmo
