#pragma once
// The analysis panel's tabs and their stored records, per project folder:
// at most ten, oldest first, one of them active. Records are keyed by the
// project's full path (two projects with the same folder name stay apart);
// records from before the path was kept are adopted once by name.
#include "content/AnalysisTab.h"

#include <QObject>
#include <memory>

namespace velmo {

class ModelContext;
class ObjectStore;

class AnalysisTabStore : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxTabs = 10;

    // Without a store the tabs live in memory only.
    explicit AnalysisTabStore(ObjectStore* store, QObject* parent = nullptr);
    ~AnalysisTabStore() override;

    // The project whose tabs are shown; its name is the path's last folder.
    void setProjectPath(const QString& path);
    QString projectPath() const { return m_projectPath; }
    QString projectName() const;

    const QList<AnalysisTab>& tabs() const { return m_tabs; }
    std::optional<QUuid> activeTabId() const { return m_activeId; }
    // The tab with the active id, else the last; none without tabs.
    const AnalysisTab* activeTab() const;

    // Replaces the tabs with this project's stored ones (the ten newest,
    // oldest first; older records are deleted) and activates the last. False
    // when the fetch failed; the tabs are then unchanged.
    bool restore();
    // Restores, then appends the result as a new active tab, stores it and
    // drops the oldest beyond ten.
    const AnalysisTab& add(const HookAnalysisResult& result, AnalysisProvenance provenance);
    // False when no tab has the id.
    bool select(const QUuid& id);
    void close(const QUuid& id);

signals:
    void tabsChanged();

private:
    void adoptUnkeyedRecords();
    void persist(const AnalysisTab& tab);
    void deleteRecords(const QUuid& id);
    void saveOrRollBack(const char* what);

    std::unique_ptr<ModelContext> m_context;
    QString m_projectPath;
    QList<AnalysisTab> m_tabs;
    std::optional<QUuid> m_activeId;
};

} // namespace velmo
