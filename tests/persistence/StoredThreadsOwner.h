#pragma once
// Stands in for a workspace's session manager as the prune meets it: the
// threads of one project path in a context, archived and summarised there.
#include "persistence/ChatPersistenceService.h"

#include <QObject>

namespace velmo::test {

class StoredThreadsOwner : public QObject, public PrunedThreadsOwner {
public:
    StoredThreadsOwner(ModelContext& context, QString projectPath)
        : m_context(context), m_projectPath(std::move(projectPath)) {}

    QStringList archivedInOrder; // as the prune asked

    QObject* asObject() override { return this; }
    QList<std::shared_ptr<PersistedSession>> liveThreads() const override
    {
        auto found = m_context.fetch<PersistedSession>(FetchDescriptor{
            Predicate::equals("isArchived", false) && Predicate::equals("projectPath", m_projectPath),
            {{"lastActivityAt", false}}, std::nullopt});
        return found ? found.value() : QList<std::shared_ptr<PersistedSession>>{};
    }
    bool archivePruned(const QString& persistedId) override
    {
        archivedInOrder << persistedId;
        if (auto record = find(persistedId)) {
            record->setIsArchived(true);
            m_context.save();
        }
        return true;
    }
    void noteSummary(const QString& persistedId, const QString& summary, const QString& topic) override
    {
        if (auto record = find(persistedId)) {
            record->setSummary(summary);
            record->setTopic(topic);
            m_context.save();
        }
    }

private:
    std::shared_ptr<PersistedSession> find(const QString& id) const
    {
        auto found = m_context.fetchFirst<PersistedSession>(Predicate::equals("id", id));
        return found ? found.value() : nullptr;
    }

    ModelContext& m_context;
    QString m_projectPath;
};

} // namespace velmo::test
