// Runs the agent browser's Qt Quick smoke test: the real browser and header
// models over a real session manager with a small organization (sales: Hana,
// Rex; ops: Olga), with the theme, controls and organization modules linked in.
#include "agents/sessions/SessionFixture.h"
#include "organization/ui/ActiveAgentHeaderModel.h"
#include "organization/ui/AgentBrowserModel.h"
#include "ui/theme/IconImageProvider.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_OrganizationPlugin)

using namespace velmo;

class BrowserFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* browser READ browser NOTIFY resetDone)
    Q_PROPERTY(QObject* header READ header NOTIFY resetDone)
    Q_PROPERTY(QString chosenAgent MEMBER m_chosenAgent NOTIFY chosen)
    Q_PROPERTY(QString chosenDepartment MEMBER m_chosenDepartment NOTIFY chosen)
public:
    QObject* browser() const { return m_browser.get(); }
    QObject* header() const { return m_header.get(); }

    Q_INVOKABLE void reset() { resetWith({}, {}); }
    // With one more department folder holding one agent of that name.
    Q_INVOKABLE void resetWith(const QString& departmentFolder, const QString& agentName)
    {
        m_browser.reset();
        m_header.reset();
        m_session = std::make_unique<SessionFixture>();
        if (!departmentFolder.isEmpty())
            m_session->write(".velmo/organization/" + departmentFolder + "/_agents.md",
                             ("# Agents\n## " + agentName + "\nBuilds\n").toUtf8());
        m_session->load();
        m_browser = std::make_unique<AgentBrowserModel>();
        m_header = std::make_unique<ActiveAgentHeaderModel>();
        m_browser->setSessionManager(m_session->manager.get());
        m_header->setSessionManager(m_session->manager.get());
        m_chosenAgent.clear();
        m_chosenDepartment.clear();
        connect(m_browser.get(), &AgentBrowserModel::agentSelected, this, [this](const Agent& agent) {
            m_chosenAgent = agent.id;
            emit chosen();
        });
        connect(m_browser.get(), &AgentBrowserModel::departmentSelected, this, [this](const Department& department) {
            m_chosenDepartment = department.id;
            emit chosen();
        });
        emit resetDone();
    }
    Q_INVOKABLE void activate(const QString& agentId) { m_session->manager->setActiveAgent(m_session->manager->agent(agentId)); }
    Q_INVOKABLE void setStatus(const QString& agentId, const QString& raw)
    {
        m_session->manager->setAgentStatus(agentId, *agentStatusFromRaw(raw));
    }

signals:
    void resetDone();
    void chosen();

private:
    std::unique_ptr<SessionFixture> m_session;
    std::unique_ptr<AgentBrowserModel> m_browser;
    std::unique_ptr<ActiveAgentHeaderModel> m_header;
    QString m_chosenAgent;
    QString m_chosenDepartment;
};

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        installIconProvider(engine);
        qmlRegisterSingletonInstance("AgentBrowserTest", 1, 0, "Fixture", &m_fixture);
    }

private:
    BrowserFixture m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(agent_browser, Setup)

#include "tst_agent_browser_quick.moc"
