#include "app/OnboardingServices.h"

#include "agents/providers/AIConfigurationService.h"
#include "agents/providers/AIServiceProtocol.h"
#include "app/analytics/AnalyticsService.h"
#include "app/environment/AppDelegate.h"
#include "app/environment/AppEnvironment.h"
#include "platform/HotkeyBinding.h"
#include "platform/LoginEnvironment.h"
#include "core/SettingsStore.h"
#include "onboarding/CLIAuthSignIn.h"
#include "provisioning/CLIDownloadService.h"
#include "provisioning/CLIVersionManifest.h"
#include "provisioning/ReleaseHosts.h"

#include <QDesktopServices>
#include <qcoro/qcorofuture.h>

namespace velmo {

namespace {

class AgentTool : public SetupAgentTool {
public:
    explicit AgentTool(std::shared_ptr<AIServiceProtocol> service) : m_service(std::move(service)) {}
    AIProvider provider() const override { return m_service->provider(); }
    QCoro::Task<bool> checkInstallation() override
    {
        std::shared_ptr<AIServiceProtocol> service = m_service;
        const bool found = co_await service->checkInstallation();
        co_return found;
    }
    // The service takes the new capture at its next check.
    QCoro::Task<bool> checkInstallationAfresh() override
    {
        std::shared_ptr<AIServiceProtocol> service = m_service;
        co_await LoginEnvironment::recapture();
        const bool found = co_await service->checkInstallation();
        co_return found;
    }
    std::optional<QString> binaryPath() const override { return m_service->binaryPath(); }

private:
    std::shared_ptr<AIServiceProtocol> m_service;
};

} // namespace

std::shared_ptr<SetupAgentTool> setupAgentTool(std::shared_ptr<AIServiceProtocol> service)
{
    return std::make_shared<AgentTool>(std::move(service));
}

namespace {

class Configurator : public SetupConfigurator {
public:
    explicit Configurator(std::shared_ptr<AIConfigurationServiceProtocol> service) : m_service(std::move(service)) {}
    QCoro::Task<std::optional<QString>> verifyConfiguration() override
    {
        std::shared_ptr<AIConfigurationServiceProtocol> service = m_service;
        const ConfigurationFailure failure = co_await service->verifyConfiguration();
        if (failure)
            co_return describe(*failure);
        co_return std::nullopt;
    }

private:
    std::shared_ptr<AIConfigurationServiceProtocol> m_service;
};

class Downloader : public SetupDownloader {
public:
    Downloader()
        : m_service(ReleaseHosts::defaults(), &SettingsStore::shared(), CLIDownloadService::defaultBinDirectory(),
                    CLIVersionManifest::load())
    {}
    QCoro::Task<SetupDownloadOutcome> downloadAndInstall(AIProvider provider) override
    {
        const CLIDownloadOutcome outcome = co_await m_service.downloadAndInstall(provider);
        if (outcome)
            co_return SetupDownloadOutcome{outcome.value().version, {}};
        co_return SetupDownloadOutcome{std::nullopt, outcome.error().description()};
    }
    std::optional<double> progress() const override
    {
        if (m_service.state() == CLIDownloadService::State::downloading)
            return m_service.progress();
        return std::nullopt;
    }
    qint64 downloadedBytes() const override { return m_service.downloadedBytes(); }
    qint64 totalBytes() const override { return std::max<qint64>(0, m_service.totalBytes()); }
    void cancel() override { m_service.cancel(); }

private:
    CLIDownloadService m_service;
};

class EnvironmentHost : public SetupHost {
public:
    EnvironmentHost(AppEnvironment& environment, AppDelegate& delegate, QObject* parent)
        : SetupHost(parent)
        , m_environment(&environment)
        , m_delegate(&delegate)
    {
        connect(&delegate, &AppDelegate::trayItemShownChanged, this, &SetupHost::trayIconShownChanged);
    }
    bool analyticsEnabled() const override { return m_environment && m_environment->analyticsService()->isEnabled(); }
    void track(const std::optional<QString>& event, const QString& path, const QString& title,
               const QVariantMap& data) override
    {
        if (m_environment)
            m_environment->analyticsService()->track(event, path, title, data);
    }
    void selectProvider(AIProvider provider) override
    {
        if (m_environment)
            m_environment->setSelectedProvider(provider);
    }
    std::shared_ptr<SetupAgentTool> agentTool() override
    {
        return setupAgentTool(m_environment->sharedAIService());
    }
    std::shared_ptr<SetupConfigurator> configurator() override
    {
        return std::make_shared<Configurator>(m_environment->sharedAIConfigurationService());
    }
    PanelLayout panelLayout() const override { return m_environment->panelLayout(); }
    void setPanelLayout(PanelLayout layout) override { m_environment->setPanelLayout(layout); }
    LayoutStyle layoutStyle() const override { return m_environment->layoutStyle(); }
    void setLayoutStyle(LayoutStyle style) override { m_environment->setLayoutStyle(style); }
    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
    void showTrayIcon() override
    {
        if (m_delegate)
            m_delegate->makeTrayItem();
    }
    bool isTrayIconShown() const override { return m_delegate && m_delegate->isTrayItemShown(); }

private:
    QPointer<AppEnvironment> m_environment;
    QPointer<AppDelegate> m_delegate;
};

} // namespace

SetupKeyGuide setupKeyGuide(const SettingsStore& settings)
{
    const auto keys = [&settings](HotkeyAction action) {
        return SetupKeyGuide::chips(HotkeyBinding::stored(settings, action).displayText());
    };
    SetupKeyGuide guide;
    guide.toggleKeys = keys(HotkeyAction::toggleApp);
    guide.focusChatKeys = keys(HotkeyAction::focusChatInput);
    guide.toggleLayoutKeys = keys(HotkeyAction::toggleLayout);
    guide.pushToTalkKeys = keys(HotkeyAction::pushToTalk);
    return guide;
}

SetupViewModel* makeSetupViewModel(AppEnvironment& environment, AppDelegate& delegate, const QStringList& arguments,
                                   QObject* parent)
{
    static const SetupDebugOptions debug = SetupDebugOptions::fromArguments(arguments);
    auto* host = new EnvironmentHost(environment, delegate, nullptr);
    SetupViewModelParts parts;
    parts.agentTool = host->agentTool();
    parts.configurator = host->configurator();
    parts.host = host;
    parts.downloader = std::make_shared<Downloader>();
    parts.signIn = std::make_shared<CLIAuthSignIn>();
    parts.debug = debug;
    parts.keys = setupKeyGuide(SettingsStore::shared());
    auto* model = new SetupViewModel(std::move(parts), parent);
    host->setParent(model);
    return model;
}

} // namespace velmo
