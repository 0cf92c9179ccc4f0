// Runs the onboarding's Qt Quick tests over their real models: the template
// chooser with a small fixture of manifests and the waitlist sheet against a
// waitlist service on loopback, made by the `Fixture` singleton of the
// OnboardingTest module.
#include "WaitlistServer.h"
#include "onboarding/TemplateChooserModel.h"
#include "ui/theme/IconImageProvider.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_OnboardingPlugin)

namespace velmo::test {

class OnboardingFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* server READ server CONSTANT)

public:
    QObject* server() { return &m_server; }

    // The first `count` of five templates: sales (6 tags, 1 department),
    // velmo-media (author, routines, departments), studio (coming soon),
    // ops (no stats) and lab.
    Q_INVOKABLE velmo::TemplateChooserModel* chooser(bool galleryByDefault, int count)
    {
        auto* model = new TemplateChooserModel(this);
        model->setShowGalleryByDefault(galleryByDefault);
        model->setWaitlistEndpoint(m_server.url());
        // A scaled stand-in for the sheet's 60 s time-out.
        model->setWaitlistTimeout(400);
        model->setTemplates(fixture().mid(0, count));
        return model;
    }

private:
    static TemplateManifest make(const QString& id, const QString& name)
    {
        TemplateManifest m;
        m.id = id;
        m.name = name;
        m.description = name + QStringLiteral(" runs a small team of agents.");
        m.icon = QStringLiteral("building.2");
        return m;
    }

    static QList<TemplateManifest> fixture()
    {
        TemplateManifest sales = make(QStringLiteral("sales"), QStringLiteral("Sales Desk"));
        sales.stats = TemplateStats{1, 2, 0};
        sales.tags = QStringList{"crm", "leads", "email", "calls", "notes", "deals"};
        TemplateManifest media = make(QStringLiteral("velmo-media"), QStringLiteral("Media House"));
        media.stats = TemplateStats{3, 9, 4};
        media.author = QStringLiteral("Velmo");
        media.tags = QStringList{"video", "social"};
        media.departments = QList<DepartmentPreview>{{"studio", "Studio", {}, 3, {}}, {"desk", "News Desk", {}, 1, {}},
                                                     {"ops", "Operations", {}, {}, {}}};
        TemplateManifest studio = make(QStringLiteral("studio"), QStringLiteral("Game Studio"));
        studio.stats = TemplateStats{5, 20, 2};
        studio.comingSoon = true;
        return {sales, media, studio, make(QStringLiteral("ops"), QStringLiteral("Ops Room")),
                make(QStringLiteral("lab"), QStringLiteral("Research Lab"))};
    }

    WaitlistServer m_server;
};

} // namespace velmo::test

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        velmo::installIconProvider(engine);
        // Made once the application exists: its loopback server needs the event loop.
        if (!m_fixture)
            m_fixture = std::make_unique<velmo::test::OnboardingFixture>();
        qmlRegisterSingletonInstance("OnboardingTest", 1, 0, "Fixture", m_fixture.get());
    }

private:
    std::unique_ptr<velmo::test::OnboardingFixture> m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(onboarding_quick, Setup)

#include "tst_onboarding_quick.moc"
