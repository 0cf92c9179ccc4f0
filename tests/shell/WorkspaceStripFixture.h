#pragma once
// A real workspace manager over its own settings file in a fake app
// environment, with project folders in a temporary directory; the strip's
// tests build it with any number of open workspaces.
#include "core/SettingsStore.h"
#include "organization/FakeEnvironment.h"
#include "organization/FolderBookmark.h"
#include "organization/OrgWorkspace.h"
#include "organization/WorkspaceManager.h"

#include <QDir>
#include <QObject>
#include <QTemporaryDir>
#include <QUrl>
#include <memory>

namespace velmo::test {

class WorkspaceStripFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* manager READ managerObject NOTIFY managerChanged)
public:
    WorkspaceStripFixture() { reset(0); }
    ~WorkspaceStripFixture() override { release(); }

    // A fresh manager with `count` workspaces, the first one active.
    Q_INVOKABLE void reset(int count)
    {
        release();
        ++m_generation;
        m_settings = std::make_unique<SettingsStore>(m_dir.filePath(QStringLiteral("settings-%1.json").arg(m_generation)));
        m_manager = std::make_unique<WorkspaceManager>(*m_settings);
        m_env = std::make_unique<FakeEnvironment>(*m_manager);
        m_env->withSessions = false;
        for (int number = 1; number <= count; ++number)
            open(QStringLiteral("project-%1").arg(number));
        if (count > 0)
            m_manager->switchToWorkspace(m_manager->workspaces().front());
        emit managerChanged();
    }

    // Opens a new folder named `name` as a workspace (the manager makes it active).
    OrgWorkspace* open(const QString& name)
    {
        const QString folder = makeFolder(name);
        const QByteArray bookmark = FolderBookmark::create(folder).value();
        if (m_manager->count() == 0)
            return m_manager->createInitialWorkspace(folder, bookmark);
        return m_manager->addWorkspace(folder, bookmark, nullptr);
    }

    Q_INVOKABLE QUrl newFolderUrl(const QString& name) { return QUrl::fromLocalFile(makeFolder(name)); }
    Q_INVOKABLE void markUnread(int position) { workspace(position)->setHasUnreadActivity(true); }
    Q_INVOKABLE int activeNumber() const
    {
        return m_manager->activeWorkspace() ? m_manager->activeWorkspace()->index() : 0;
    }
    Q_INVOKABLE QString storedActiveId() const
    {
        return m_settings->stringValue(QStringLiteral("activeWorkspaceId"));
    }

    OrgWorkspace* workspace(int position) const { return m_manager->workspaces().value(position); }
    WorkspaceManager& manager() const { return *m_manager; }
    QObject* managerObject() const { return m_manager.get(); }
    QString folderPath(const QString& name) const { return m_dir.filePath(name); }

signals:
    void managerChanged();

private:
    QString makeFolder(const QString& name)
    {
        const QString folder = m_dir.filePath(QStringLiteral("%1/%2").arg(m_generation).arg(name));
        QDir().mkpath(folder);
        return folder;
    }

    // The environment goes first: the manager holds it weakly and the settings outlive both.
    void release()
    {
        m_env.reset();
        m_manager.reset();
        m_settings.reset();
    }

    QTemporaryDir m_dir;
    int m_generation = 0;
    std::unique_ptr<SettingsStore> m_settings;
    std::unique_ptr<WorkspaceManager> m_manager;
    std::unique_ptr<FakeEnvironment> m_env;
};

} // namespace velmo::test
