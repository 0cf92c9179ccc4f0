// Runs the organization tree's Qt Quick smoke test: the real overview model
// over the fake environment with a small organization, and the theme, controls
// and organization modules linked in statically, as the app does.
#include "organization/ui/FakeOverviewEnvironment.h"
#include "support/CalendarDayFile.h"
#include "organization/ui/OrganizationOverviewViewModel.h"
#include "organization/ui/TodayEventCounter.h"
#include "organization/ui/WeftFixture.h"
#include "ui/controls/RemoteImageProvider.h"
#include "ui/theme/IconImageProvider.h"

#include <QFile>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_OrganizationPlugin)

using namespace velmo;
using namespace velmo::test;

// A fresh model over an organization of two departments, one agent, two
// routines (each in its own file), one calendar event today and one site
// integration.
class OrganizationFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* model READ model NOTIFY modelChanged)
public:
    QObject* model() const { return m_model.get(); }

    // Both routines daily at 08:00 unless given another trigger; `continuous`
    // makes them continuous routines.
    Q_INVOKABLE void reset(const QString& trigger = QStringLiteral("08:00"), bool continuous = false)
    {
        m_model.reset();
        m_env = std::make_unique<FakeOverviewEnvironment>();
        m_dir = std::make_unique<QTemporaryDir>();
        const QString org = m_dir->filePath(QStringLiteral("org"));
        writeWeftFile(TodayEventCounter::dayFilePath(org, QDate::currentDate()),
                      calendarDayFileBytes(QDate::currentDate(), 1));
        writeWeftFile(org + QStringLiteral("/coordination/knowledge/browser-weft/sites/a.json"),
                      siteMapJson(QStringLiteral("shop.example")));
        Department sales;
        sales.id = QStringLiteral("sales");
        sales.name = QStringLiteral("Sales");
        sales.folderURL = org + QStringLiteral("/sales");
        sales.agents = {Agent{.id = QStringLiteral("sales/rep"), .name = QStringLiteral("Rep"),
                              .departmentId = QStringLiteral("sales")}};
        for (const QString& name : {QStringLiteral("Daily Report"), QStringLiteral("Weekly Review")}) {
            Routine routine;
            routine.id = QStringLiteral("sales/") + name;
            routine.name = name;
            routine.departmentId = sales.id;
            routine.cadence = continuous ? RoutineCadence::continuous : RoutineCadence::daily;
            routine.trigger = trigger;
            routine.fileURL = org + QStringLiteral("/sales/") + name + QStringLiteral(".md");
            writeWeftFile(routine.fileURL, "# Routine: " + name.toUtf8() + "\n\n## Metadata\n- **Cadence:** "
                                               + (continuous ? "Continuous" : "Daily") + "\n- **Agent:** Lead\n"
                                               + "- **Trigger:** " + trigger.toUtf8()
                                               + "\n\n## Workflow\n1. **Read** the inbox\n");
            sales.routines.append(routine);
        }
        Department empty;
        empty.id = QStringLiteral("ops");
        empty.name = QStringLiteral("Ops");
        empty.folderURL = org + QStringLiteral("/ops");
        Template organization;
        organization.name = QStringLiteral("Org");
        organization.sourcePath = org;
        organization.departments = {sales, empty};
        m_env->projectPath = org;
        m_env->setOrganization(organization);
        m_model = std::make_unique<OrganizationOverviewViewModel>();
        m_model->setFileOpener([](const QString&) {});
        m_model->setEnvironment(m_env.get());
        emit modelChanged();
    }

    Q_INVOKABLE QString routineFileText(const QString& name) const
    {
        QFile file(m_dir->filePath(QStringLiteral("org/sales/") + name + QStringLiteral(".md")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    Q_INVOKABLE int maxRuns(const QString& routineId) const { return int(m_env->scheduler.maxRuns().value(routineId)); }

signals:
    void modelChanged();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeOverviewEnvironment> m_env;
    std::unique_ptr<OrganizationOverviewViewModel> m_model;
};

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        installRemoteImageProvider(engine);
        installIconProvider(engine);
        qmlRegisterSingletonInstance("OrganizationTest", 1, 0, "Fixture", &m_fixture);
    }

private:
    OrganizationFixture m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(organization_panel, Setup)

#include "tst_organization_quick.moc"
