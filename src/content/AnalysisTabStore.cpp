#include "content/AnalysisTabStore.h"

#include "core/Log.h"
#include "core/RecordId.h"
#include "persistence/ModelContext.h"
#include "persistence/ObjectStore.h"
#include "persistence/PersistedAnalysisTab.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>

namespace velmo {

namespace {
const QString kPath = QStringLiteral("projectPath");
} // namespace

AnalysisTabStore::AnalysisTabStore(ObjectStore* store, QObject* parent)
    : QObject(parent), m_context(store ? store->makeContext() : nullptr)
{
}

AnalysisTabStore::~AnalysisTabStore() = default;

void AnalysisTabStore::setProjectPath(const QString& path)
{
    m_projectPath = path.isEmpty() ? QString() : QDir::cleanPath(path);
}

QString AnalysisTabStore::projectName() const
{
    return m_projectPath.isEmpty() ? QString() : QFileInfo(m_projectPath).fileName();
}

const AnalysisTab* AnalysisTabStore::activeTab() const
{
    if (m_tabs.isEmpty())
        return nullptr;
    for (const AnalysisTab& tab : m_tabs)
        if (m_activeId && tab.id == *m_activeId)
            return &tab;
    return &m_tabs.last();
}

void AnalysisTabStore::saveOrRollBack(const char* what)
{
    if (auto failure = m_context->save()) {
        m_context->rollback();
        logWarning(app) << QStringLiteral("panels: failed to %1 analysis tabs: %2")
                               .arg(QLatin1String(what), failure->description());
    }
}

// Records written before tabs were keyed by path carry only the folder name:
// the first project of that name to restore takes them over.
void AnalysisTabStore::adoptUnkeyedRecords()
{
    const QString name = projectName();
    if (name.isEmpty())
        return;
    auto rows = m_context->fetch<PersistedAnalysisTab>(
        {Predicate::isNull(kPath) && Predicate::equals(QStringLiteral("projectName"), name), {}, std::nullopt});
    if (!rows || rows.value().isEmpty())
        return;
    for (const auto& row : rows.value())
        row->setProjectPath(m_projectPath);
    saveOrRollBack("adopt");
}

bool AnalysisTabStore::restore()
{
    if (!m_context)
        return true;
    adoptUnkeyedRecords();
    const Predicate mine = m_projectPath.isEmpty() ? Predicate::isNull(kPath) : Predicate::equals(kPath, m_projectPath);
    auto rows = m_context->fetch<PersistedAnalysisTab>({mine, {{QStringLiteral("createdAt"), true}}, std::nullopt});
    if (!rows) {
        logWarning(app) << QStringLiteral("panels: failed to fetch persisted analysis tabs");
        return false;
    }
    QList<std::shared_ptr<PersistedAnalysisTab>> records = rows.value();
    if (records.size() > kMaxTabs) {
        for (qsizetype i = 0; i < records.size() - kMaxTabs; ++i)
            m_context->remove(records[i]);
        records = records.mid(records.size() - kMaxTabs);
        saveOrRollBack("trim");
    }
    QList<AnalysisTab> tabs;
    for (const auto& record : records) {
        auto result = decodeHookAnalysisResult(record->resultJSON());
        if (!result)
            continue;
        tabs.append(AnalysisTab{record->id(), *result,
            AnalysisProvenance{record->projectName(), record->agentId(), record->agentName(), record->threadId()},
            record->createdAt()});
    }
    m_tabs = tabs;
    m_activeId = m_tabs.isEmpty() ? std::nullopt : std::optional<QUuid>(m_tabs.last().id);
    logInfo(app) << QStringLiteral("panels: restored %1 analysis tab(s) for project %2")
                        .arg(m_tabs.size())
                        .arg(m_projectPath.isEmpty() ? QStringLiteral("<none>") : projectName());
    emit tabsChanged();
    return true;
}

void AnalysisTabStore::persist(const AnalysisTab& tab)
{
    if (!m_context)
        return;
    const QByteArray json = QJsonDocument(encodeHookAnalysisResult(tab.result)).toJson(QJsonDocument::Compact);
    auto record = PersistedAnalysisTab::create(tab.id, json, tab.provenance.projectName, tab.provenance.agentId,
        tab.provenance.agentName, tab.provenance.threadId, tab.createdAt);
    if (!m_projectPath.isEmpty())
        record->setProjectPath(m_projectPath);
    m_context->insert(record);
    saveOrRollBack("save");
}

void AnalysisTabStore::deleteRecords(const QUuid& id)
{
    if (!m_context)
        return;
    if (m_context->removeAll(PersistedAnalysisTab::modelSchema().className, Predicate::equals(QStringLiteral("id"), id)))
        saveOrRollBack("delete");
}

const AnalysisTab& AnalysisTabStore::add(const HookAnalysisResult& result, AnalysisProvenance provenance)
{
    restore();
    if (!provenance.projectName && !m_projectPath.isEmpty())
        provenance.projectName = projectName();
    m_tabs.append(AnalysisTab{newRecordUuid(), result, provenance, QDateTime::currentDateTimeUtc()});
    persist(m_tabs.last());
    while (m_tabs.size() > kMaxTabs)
        deleteRecords(m_tabs.takeFirst().id);
    m_activeId = m_tabs.last().id;
    emit tabsChanged();
    return m_tabs.last();
}

bool AnalysisTabStore::select(const QUuid& id)
{
    const bool known = std::any_of(m_tabs.begin(), m_tabs.end(), [&id](const AnalysisTab& t) { return t.id == id; });
    if (!known)
        return false;
    m_activeId = id;
    emit tabsChanged();
    return true;
}

void AnalysisTabStore::close(const QUuid& id)
{
    m_tabs.removeIf([&id](const AnalysisTab& t) { return t.id == id; });
    deleteRecords(id);
    if (m_activeId == id)
        m_activeId = m_tabs.isEmpty() ? std::nullopt : std::optional<QUuid>(m_tabs.last().id);
    emit tabsChanged();
}

} // namespace velmo
