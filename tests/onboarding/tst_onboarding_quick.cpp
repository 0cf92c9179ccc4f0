// Runs the onboarding's Qt Quick tests over their real models: the setup
// card over a controller with fake services, the template chooser with a small
// fixture of manifests and the waitlist sheet against a waitlist service on
// loopback, made by the `Fixture` singleton of the OnboardingTest module.
#include "SetupFakes.h"
#include "WaitlistServer.h"
#include "onboarding/SetupViewModel.h"
#include "onboarding/TemplateChooserModel.h"
#include "ui/theme/IconImageProvider.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_OnboardingPlugin)

namespace velmo::test {

// One setup controller and the fakes behind it; the fakes answer at once.
struct SetupRig {
    FakeHost host;
    std::shared_ptr<FakeDownloader> downloader = std::make_shared<FakeDownloader>();
    std::shared_ptr<FakeSignIn> signIn = std::make_shared<FakeSignIn>();
    SetupViewModel* model = nullptr;

    ~SetupRig() { delete model; }
};

class OnboardingFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* server READ server CONSTANT)
    Q_PROPERTY(int downloadCancels READ downloadCancels)
    Q_PROPERTY(int logins READ logins)
    Q_PROPERTY(int storedPanelLayout READ storedPanelLayout)
    Q_PROPERTY(QStringList openedUrls READ openedUrls)

public:
    QObject* server() { return &m_server; }
    int downloadCancels() const { return m_rig ? m_rig->downloader->cancels : 0; }
    int logins() const { return m_rig ? m_rig->signIn->logins : 0; }
    int storedPanelLayout() const { return m_rig ? int(m_rig->host.layout) : -1; }
    // What the setup handed to the desktop to open, in order.
    QStringList openedUrls() const
    {
        QStringList urls;
        if (m_rig) {
            for (const QUrl& url : m_rig->host.opened)
                urls << url.toString();
        }
        return urls;
    }
    // The address the tool prints while its login waits.
    Q_INVOKABLE void setPrintedLoginUrl(const QString& url)
    {
        if (m_rig)
            m_rig->signIn->url = url;
    }

    // A controller that jumps to one step and stays there, as the
    // "-setupHoldState" launch argument makes it.
    Q_INVOKABLE velmo::SetupViewModel* setupHeldAt(const QString& stepId)
    {
        SetupDebugOptions debug;
        debug.holdState = stepId;
        return startSetup(debug, false);
    }

    // A controller that runs its flow over the fakes: the tool is found or
    // not; downloads fail at once or wait for ever.
    Q_INVOKABLE velmo::SetupViewModel* setupFlow(bool toolInstalled, bool downloadsFail)
    {
        return startSetup({}, toolInstalled, downloadsFail);
    }

    // A controller whose MCP registration fails with `reason` (the tool is
    // found and signed in); `fixRegistration` makes the next attempt succeed.
    Q_INVOKABLE velmo::SetupViewModel* setupWithFailingRegistration(const QString& reason)
    {
        return startSetup({}, true, false, reason);
    }
    Q_INVOKABLE void fixRegistration()
    {
        if (m_rig)
            m_rig->host.config->failure.reset();
    }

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

    SetupViewModel* startSetup(const SetupDebugOptions& debug, bool toolInstalled, bool downloadsFail = false,
        const std::optional<QString>& registrationFailure = std::nullopt)
    {
        m_rig = std::make_unique<SetupRig>();
        m_rig->host.tool->installed = toolInstalled;
        if (registrationFailure) {
            m_rig->signIn->signedIn = true;
            m_rig->host.config->failure = *registrationFailure;
        }
        if (downloadsFail)
            m_rig->downloader->outcome = {std::nullopt, QStringLiteral("Network unreachable")};
        else
            m_rig->downloader->gate.held = true;
        SetupViewModelParts parts;
        parts.agentTool = m_rig->host.tool;
        parts.configurator = m_rig->host.config;
        parts.host = &m_rig->host;
        parts.downloader = m_rig->downloader;
        parts.signIn = m_rig->signIn;
        parts.clock = std::make_shared<FakeClock>();
        parts.debug = debug;
        parts.keys = boundKeys();
        m_rig->model = new SetupViewModel(std::move(parts));
        QQmlEngine::setObjectOwnership(m_rig->model, QQmlEngine::CppOwnership);
        m_rig->model->begin();
        return m_rig->model;
    }

    // Bindings other than the defaults, so the views show what is bound.
    static SetupKeyGuide boundKeys()
    {
        SetupKeyGuide keys;
        keys.toggleKeys = SetupKeyGuide::chips(QStringLiteral("Ctrl+Shift+V"));
        keys.focusChatKeys = SetupKeyGuide::chips(QStringLiteral("Super+J"));
        keys.toggleLayoutKeys = SetupKeyGuide::chips(QStringLiteral("Ctrl+Alt+Shift+L"));
        keys.pushToTalkKeys = SetupKeyGuide::chips(QStringLiteral("Alt++"));
        return keys;
    }

    WaitlistServer m_server;
    std::unique_ptr<SetupRig> m_rig;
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
