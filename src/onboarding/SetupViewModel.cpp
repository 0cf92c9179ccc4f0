#include "onboarding/SetupViewModel.h"

#include "core/NotificationHub.h"

#include "core/Log.h"
#include "provisioning/ReleaseHosts.h"

#include <QLocale>

namespace velmo {

using K = SetupState::Kind;

namespace {

// A flow goes on only while its controller exists and has not been shut down.
bool alive(const QPointer<SetupViewModel>& self, const bool& shutDown) { return self && !shutDown; }

} // namespace

SetupViewModel::SetupViewModel(SetupViewModelParts parts, QObject* parent)
    : QObject(parent)
    , m_agentTool(std::move(parts.agentTool))
    , m_configurator(std::move(parts.configurator))
    , m_host(parts.host)
    , m_downloader(std::move(parts.downloader))
    , m_signIn(std::move(parts.signIn))
    , m_clock(parts.clock ? std::move(parts.clock) : std::make_shared<RealSetupClock>())
    , m_debug(std::move(parts.debug))
    , m_keys(std::move(parts.keys))
{
    if (m_host) {
        m_selectedPanelLayout = m_host->panelLayout();
        m_selectedLayoutStyle = m_host->layoutStyle();
        m_trayIconShown = m_host->isTrayIconShown();
        connect(m_host, &SetupHost::trayIconShownChanged, this, &SetupViewModel::followTrayIcon);
    }
}

SetupViewModel::~SetupViewModel() { shutdown(); }

void SetupViewModel::shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    stopDownloadPoll();
    stopInstallPoll();
    if (m_signIn)
        m_signIn->cleanupLogin();
}

void SetupViewModel::transition(const SetupState& to)
{
    if (!m_state.canTransition(to)) {
        logWarning(app) << QStringLiteral("setup: Invalid transition from %1 to %2").arg(m_state.debugText(), to.debugText());
        return;
    }
    if (m_debug.holdState) {
        const QString& hold = *m_debug.holdState;
        if (to.stepId() == hold) {
            if (!m_hasReachedHoldState) {
                m_hasReachedHoldState = true;
                emit hasReachedHoldStateChanged();
            }
        } else if (m_hasReachedHoldState) {
            logInfo(app) << QStringLiteral("setup: holding at '%1' — blocking transition %2 -> %3")
                                .arg(hold, m_state.debugText(), to.debugText());
            return;
        }
    }
    logDebug(app) << QStringLiteral("setup: Transition: %1 -> %2").arg(m_state.debugText(), to.debugText());
    setState(to);
}

void SetupViewModel::setState(const SetupState& state)
{
    m_state = state;
    // The hand-off step points at the tray icon: the icon is made before the step shows.
    if (state.kind == K::handoff && m_host && !m_shutDown) {
        m_host->showTrayIcon();
        followTrayIcon();
    }
    emit stateChanged();
}

void SetupViewModel::followTrayIcon()
{
    const bool shown = m_host && m_host->isTrayIconShown();
    if (shown == m_trayIconShown)
        return;
    m_trayIconShown = shown;
    emit trayIconShownChanged();
}

void SetupViewModel::appendOutput(const QString& text)
{
    m_terminalOutput += text;
    emit terminalOutputChanged();
}

void SetupViewModel::track(const std::optional<QString>& event, const QString& path, const QString& title,
                           const QVariantMap& data)
{
    if (m_host && m_host->analyticsEnabled())
        m_host->track(event, path, title, data);
}

QCoro::Task<> SetupViewModel::startSetup()
{
    m_terminalOutput.clear();
    emit terminalOutputChanged();
    pageView(QStringLiteral("/setup"), QStringLiteral("Setup"));
    track(QStringLiteral("setup-funnel-start"), QStringLiteral("/setup"), QStringLiteral("Setup"));
    if (m_debug.holdState) {
        if (const auto jump = SetupState::fromStepId(*m_debug.holdState)) {
            logInfo(app) << QStringLiteral("setup: debug force-jump to '%1' (%2)").arg(*m_debug.holdState, jump->debugText());
            setState(*jump);
            m_hasReachedHoldState = true;
            emit hasReachedHoldStateChanged();
            co_return;
        }
    }
    co_await checkCLI();
}

QCoro::Task<> SetupViewModel::checkCLI()
{
    QPointer<SetupViewModel> self(this);
    transition(SetupState::of(K::checkingClaude));
    std::shared_ptr<SetupAgentTool> tool = m_agentTool;
    const QString name = displayName(tool->provider());
    appendOutput(QStringLiteral("=== VELMO Setup ===\n\n"));
    appendOutput(QStringLiteral("Checking ") + name + QStringLiteral("...\n"));
    bool installed = false;
    if (!m_debug.forceCLINotFound) {
        installed = co_await tool->checkInstallation();
        if (!alive(self, m_shutDown))
            co_return;
    }
    transition(SetupState::claudeCheckComplete(installed));
    if (installed) {
        if (!m_existingCLIDetected) {
            m_existingCLIDetected = true;
            emit existingCLIDetectedChanged();
        }
        emit servicesChanged(); // the tool path is known now
        appendOutput(name + QStringLiteral(" is ready.\n\n"));
        track(QStringLiteral("setup-cli-detected"), QStringLiteral("/setup/provider"), QStringLiteral("Setup - Provider"),
              {{QStringLiteral("provider"), name}});
        co_await checkAuth();
        co_return;
    }
    appendOutput(name + QStringLiteral(" not found.\n"));
    appendOutput(QStringLiteral("Select a provider to download.\n\n"));
    pageView(QStringLiteral("/setup/provider"), QStringLiteral("Setup - Provider Selection"));
    track(QStringLiteral("setup-provider-selection"), QStringLiteral("/setup/provider"),
          QStringLiteral("Setup - Provider Selection"));
    transition(SetupState::of(K::selectingProvider));
}

QCoro::Task<> SetupViewModel::checkAuth()
{
    QPointer<SetupViewModel> self(this);
    transition(SetupState::of(K::checkingAuth));
    pageView(QStringLiteral("/setup/auth"), QStringLiteral("Setup - Auth"));
    appendOutput(QStringLiteral("Checking authentication...\n"));
    std::shared_ptr<SetupAgentTool> tool = m_agentTool;
    const std::optional<QString> path = tool->binaryPath();
    if (!path) {
        transition(SetupState::of(K::authenticating));
        co_return;
    }
    std::shared_ptr<SetupSignIn> signIn = m_signIn;
    const bool signedIn = co_await signIn->isSignedIn(tool->provider(), *path);
    if (!alive(self, m_shutDown))
        co_return;
    if (signedIn) {
        appendOutput(QStringLiteral("Signed in.\n\n"));
        transition(SetupState::authComplete(true));
        co_await configureMCP();
        co_return;
    }
    appendOutput(QStringLiteral("Not signed in — please log in.\n"));
    transition(SetupState::of(K::authenticating));
}

void SetupViewModel::selectProvider(AIProvider provider)
{
    if (!m_host)
        return;
    m_host->selectProvider(provider);
    m_agentTool = m_host->agentTool();
    m_configurator = m_host->configurator();
    emit servicesChanged();
}

void SetupViewModel::setDownload(double progress, qint64 downloaded, qint64 total)
{
    m_downloadProgress = progress;
    m_downloadedBytes = downloaded;
    m_totalBytes = total;
    emit downloadChanged();
}

QCoro::Task<> SetupViewModel::startDownload(AIProvider provider)
{
    QPointer<SetupViewModel> self(this);
    transition(SetupState::downloading(0.0));
    setDownload(0.0, 0, 0);
    const QString name = displayName(provider);
    track(QStringLiteral("setup-download-start"), QStringLiteral("/setup/provider"), QStringLiteral("Setup - Download"),
          {{QStringLiteral("provider"), name}});
    appendOutput(QStringLiteral("Downloading ") + name + QStringLiteral("...\n"));
    stopDownloadPoll();
    m_downloadPolling = true;
    runDownloadPoll(m_downloadPollGeneration);
    const quint64 run = ++m_downloadRun;
    std::shared_ptr<SetupDownloader> downloader = m_downloader;
    const SetupDownloadOutcome outcome = co_await downloader->downloadAndInstall(provider);
    if (!alive(self, m_shutDown) || run != m_downloadRun)
        co_return; // cancelled: whatever the run ended with is dropped
    stopDownloadPoll();
    if (!outcome.version) {
        const QString& description = outcome.error;
        logError(app) << QStringLiteral("setup: Download failed: ") + description;
        appendOutput(QStringLiteral("Download failed: ") + description + QStringLiteral("\n"));
        track(QStringLiteral("setup-download-failed"), QStringLiteral("/setup/provider"),
              QStringLiteral("Setup - Download Failed"), {{QStringLiteral("error"), description}});
        transition(SetupState::downloadFailed(description));
        co_return;
    }
    appendOutput(name + QStringLiteral(" v") + *outcome.version + QStringLiteral(" downloaded.\n\n"));
    transition(SetupState::of(K::checkingClaude));
    bool installed = false;
    if (!m_debug.forceCLINotFound) {
        std::shared_ptr<SetupAgentTool> tool = m_agentTool;
        installed = co_await tool->checkInstallation();
        if (!alive(self, m_shutDown) || run != m_downloadRun)
            co_return;
    }
    transition(SetupState::claudeCheckComplete(installed));
    if (installed) {
        emit servicesChanged();
        co_await checkAuth();
        co_return;
    }
    appendOutput(QStringLiteral("Binary verification failed.\n"));
    transition(SetupState::of(K::selectingProvider));
}

QCoro::Task<> SetupViewModel::runDownloadPoll(quint64 generation)
{
    QPointer<SetupViewModel> self(this);
    std::shared_ptr<SetupClock> clock = m_clock;
    for (;;) {
        co_await clock->sleep(kDownloadPollMs);
        if (!self || self->m_downloadPollGeneration != generation || self->m_shutDown)
            co_return;
        const std::optional<double> progress = m_downloader->progress();
        setDownload(progress.value_or(m_downloadProgress), m_downloader->downloadedBytes(), m_downloader->totalBytes());
        transition(SetupState::downloading(m_downloadProgress));
    }
}

void SetupViewModel::stopDownloadPoll()
{
    ++m_downloadPollGeneration;
    m_downloadPolling = false;
}

void SetupViewModel::startManualInstall(AIProvider provider)
{
    transition(SetupState::of(K::waitingForManualInstall));
    const QString name = displayName(provider);
    track(QStringLiteral("setup-manual-install"), QStringLiteral("/setup/provider"),
          QStringLiteral("Setup - Manual Install"), {{QStringLiteral("provider"), name}});
    appendOutput(QStringLiteral("Opening ") + name + QStringLiteral(" website...\n"));
    const QUrl address = documentationURL(provider);
    if (m_host && !m_host->openUrl(address))
        appendOutput(QStringLiteral("No web browser could be opened. Open this address yourself: ")
                     + address.toString() + QLatin1Char('\n'));
    appendOutput(QStringLiteral("Checking for installation every 5 seconds...\n\n"));
    startInstallPolling();
}

void SetupViewModel::startInstallPolling()
{
    stopInstallPoll();
    if (m_shutDown)
        return;
    m_installPolling = true;
    runInstallPoll(m_installPollGeneration);
}

void SetupViewModel::stopInstallPoll()
{
    ++m_installPollGeneration;
    m_installPolling = false;
}

QCoro::Task<> SetupViewModel::runInstallPoll(quint64 generation)
{
    QPointer<SetupViewModel> self(this);
    std::shared_ptr<SetupClock> clock = m_clock;
    const auto current = [&] { return self && self->m_installPollGeneration == generation && !self->m_shutDown; };
    for (;;) {
        co_await clock->sleep(kInstallPollMs);
        if (!current())
            co_return;
        if (m_debug.forceCLINotFound)
            continue;
        std::shared_ptr<SetupAgentTool> tool = m_agentTool;
        const bool installed = co_await tool->checkInstallationAfresh();
        if (!current())
            co_return;
        if (!installed)
            continue;
        m_installPolling = false;
        appendOutput(displayName(tool->provider()) + QStringLiteral(" detected!\n\n"));
        transition(SetupState::of(K::checkingClaude));
        transition(SetupState::claudeCheckComplete(true));
        emit servicesChanged();
        co_await checkAuth();
        co_return;
    }
}

QCoro::Task<> SetupViewModel::openLogin()
{
    QPointer<SetupViewModel> self(this);
    std::shared_ptr<SetupAgentTool> tool = m_agentTool;
    const std::optional<QString> path = tool->binaryPath();
    if (!path || m_shutDown)
        co_return;
    const AIProvider provider = tool->provider();
    track(QStringLiteral("setup-auth-start"), QStringLiteral("/setup/auth"), QStringLiteral("Setup - Auth"),
          {{QStringLiteral("provider"), displayName(provider)}});
    appendOutput(QStringLiteral("Opening login...\n"));
    std::shared_ptr<SetupSignIn> signIn = m_signIn;
    std::shared_ptr<SetupClock> clock = m_clock;
    co_await signIn->startLogin(provider, *path);
    while (alive(self, m_shutDown) && signIn->state() == SetupSignIn::State::authenticating) {
        setLoginUrl(signIn->loginUrl());
        co_await clock->sleep(kSignInPollMs);
    }
    if (!alive(self, m_shutDown))
        co_return;
    setLoginUrl({});
    switch (signIn->state()) {
    case SetupSignIn::State::authenticated:
        appendOutput(QStringLiteral("Signed in successfully!\n\n"));
        track(QStringLiteral("setup-auth-complete"), QStringLiteral("/setup/auth"), QStringLiteral("Setup - Auth"),
              {{QStringLiteral("success"), true}});
        transition(SetupState::authComplete(true));
        break;
    case SetupSignIn::State::failed: {
        const QString message = signIn->failureMessage();
        appendOutput(QStringLiteral("Login failed: ") + message + QStringLiteral("\n"));
        track(QStringLiteral("setup-auth-complete"), QStringLiteral("/setup/auth"), QStringLiteral("Setup - Auth"),
              {{QStringLiteral("success"), false}, {QStringLiteral("error"), message}});
        transition(SetupState::authComplete(false));
        break;
    }
    default:
        transition(SetupState::authComplete(false));
        break;
    }
    co_await configureMCP();
}

QCoro::Task<> SetupViewModel::skipAuth()
{
    appendOutput(QStringLiteral("Sign in skipped — you can sign in later from Settings.\n\n"));
    track(QStringLiteral("setup-auth-skipped"), QStringLiteral("/setup/auth"), QStringLiteral("Setup - Auth"));
    transition(SetupState::authComplete(false));
    co_await configureMCP();
}

QCoro::Task<> SetupViewModel::configureMCP()
{
    QPointer<SetupViewModel> self(this);
    transition(SetupState::of(K::configuringMCP));
    appendOutput(QStringLiteral("Installing VELMO MCP server...\n"));
    std::shared_ptr<SetupConfigurator> configurator = m_configurator;
    const std::optional<QString> failure = co_await configurator->verifyConfiguration();
    if (!alive(self, m_shutDown))
        co_return;
    if (failure) {
        logError(app) << QStringLiteral("setup: MCP configuration failed: ") + *failure;
        appendOutput(QStringLiteral("Failed: ") + *failure + QStringLiteral("\n"));
        track(QStringLiteral("setup-mcp-failed"), QStringLiteral("/setup/configure"), QStringLiteral("Setup - Configure"),
              {{QStringLiteral("error"), *failure}});
        transition(SetupState::configurationComplete(false, *failure));
        co_return;
    }
    appendOutput(QStringLiteral("VELMO agent configured.\n\n"));
    track(QStringLiteral("setup-mcp-configured"), QStringLiteral("/setup/configure"), QStringLiteral("Setup - Configure"));
    transition(SetupState::configurationComplete(true, std::nullopt));
    pageView(QStringLiteral("/setup/layout"), QStringLiteral("Setup - Layout"));
    track(QStringLiteral("setup-layout-step"), QStringLiteral("/setup/layout"), QStringLiteral("Setup - Layout"));
    transition(SetupState::of(K::layoutHotkeys));
}

void SetupViewModel::applyLayoutSelection()
{
    if (!m_host)
        return;
    m_host->setPanelLayout(m_selectedPanelLayout);
    m_host->setLayoutStyle(m_selectedLayoutStyle);
}

void SetupViewModel::proceedToHandoff()
{
    applyLayoutSelection();
    pageView(QStringLiteral("/setup/handoff"), QStringLiteral("Setup - Handoff"));
    track(QStringLiteral("setup-handoff-step"), QStringLiteral("/setup/handoff"), QStringLiteral("Setup - Handoff"));
    transition(SetupState::of(K::handoff));
}

// --- the window's buttons

void SetupViewModel::begin() { startSetup(); }

void SetupViewModel::downloadAndSetUp()
{
    // The button's label promises a download, so it starts one.
    selectProvider(m_selectedSetupProvider);
    startDownload(m_selectedSetupProvider);
}

void SetupViewModel::retryDownload() { startDownload(m_selectedSetupProvider); }

void SetupViewModel::installFromWebsite() { startManualInstall(m_agentTool->provider()); }

void SetupViewModel::cancelDownload()
{
    // The poll stops first, so no pass can ask for `downloading` again; the
    // run's outcome, whenever it comes, is dropped.
    stopDownloadPoll();
    ++m_downloadRun;
    if (m_downloader)
        m_downloader->cancel();
    transition(SetupState::downloadFailed(QStringLiteral("Download cancelled")));
    transition(SetupState::of(K::selectingProvider));
}

void SetupViewModel::backToProviders()
{
    stopInstallPoll();
    transition(SetupState::of(K::selectingProvider));
}

void SetupViewModel::openLoginClicked() { openLogin(); }

void SetupViewModel::skipAuthClicked() { skipAuth(); }

void SetupViewModel::retryConfiguration()
{
    if (configurationFailed())
        configureMCP();
}

void SetupViewModel::setLoginUrl(const QString& printed)
{
    const QString url = isOpenableRemoteUrl(QUrl(printed, QUrl::StrictMode)) ? printed : QString();
    if (url == m_loginUrl)
        return;
    m_loginUrl = url;
    emit loginUrlChanged();
}

void SetupViewModel::openLoginUrl()
{
    const QUrl url(m_loginUrl, QUrl::StrictMode);
    if (m_host && isOpenableRemoteUrl(url))
        m_host->openUrl(url);
}

void SetupViewModel::retryAfterFailure()
{
    setState(SetupState::of(K::idle));
    startSetup();
}

void SetupViewModel::chooseProviderCard(int provider)
{
    if (provider == int(AIProvider::claude) || provider == int(AIProvider::codex))
        setSelectedSetupProviderValue(provider);
}

void SetupViewModel::reportPanelSize(double width, double height)
{
    // A zero-by-zero measurement keeps the last good size; other zero sides are not posted.
    if (!(width > 0) || !(height > 0))
        return;
    const QSizeF size(width, height);
    if (size == m_lastPanelSize)
        return;
    m_lastPanelSize = size;
    NotificationHub::shared().post(QStringLiteral("setupPanelDidResize"), QVariantMap{{QStringLiteral("size"), size}});
}

// --- what the window reads

bool SetupViewModel::isTerminalRunning() const
{
    return m_state.kind == K::checkingClaude || m_state.kind == K::checkingAuth || m_state.kind == K::configuringMCP;
}

int SetupViewModel::footerStep() const
{
    switch (m_state.kind) {
    case K::checkingAuth:
    case K::authenticating:
    case K::authComplete:
    case K::configuringMCP:
    case K::configurationComplete: return 1;
    case K::layoutHotkeys: return 2;
    case K::handoff: return 3;
    default: return 0;
    }
}

QString SetupViewModel::formatBytes(qint64 bytes)
{
    return QLocale::c().formattedDataSize(bytes, 1, QLocale::DataSizeSIFormat);
}

QString SetupViewModel::byteLine() const
{
    const QString total = m_totalBytes < 1 ? QStringLiteral("...") : formatBytes(m_totalBytes);
    return formatBytes(m_downloadedBytes) + QStringLiteral(" / ") + total;
}

void SetupViewModel::setSelectedPanelLayout(PanelLayout layout)
{
    m_selectedPanelLayout = layout;
    emit selectionChanged();
}

void SetupViewModel::setSelectedLayoutStyle(LayoutStyle style)
{
    m_selectedLayoutStyle = style;
    emit selectionChanged();
}

void SetupViewModel::setSelectedSetupProviderValue(int value)
{
    const auto provider = AIProvider(value);
    if (provider == m_selectedSetupProvider)
        return;
    m_selectedSetupProvider = provider;
    emit selectionChanged();
}

QString SetupViewModel::selectedProviderName() const { return displayName(m_selectedSetupProvider); }

QString SetupViewModel::providerName() const { return m_agentTool ? displayName(m_agentTool->provider()) : QString(); }

bool SetupViewModel::canOpenLogin() const { return m_agentTool && m_agentTool->binaryPath().has_value(); }

} // namespace velmo
