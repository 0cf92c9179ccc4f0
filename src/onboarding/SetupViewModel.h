#pragma once
// The onboarding controller: runs the steps of a first start (tool check,
// provider, download or manual install, sign-in, MCP registration, layout,
// hand-off) through the guarded state machine, keeps the terminal log and
// reports the funnel to analytics. Main thread only. Deleting it (the window
// was shown again and made a new one) stops its polls and its sign-in child;
// flows still suspended in a service end without touching it.
#include "onboarding/SetupDebugOptions.h"
#include "onboarding/SetupKeyGuide.h"
#include "onboarding/SetupServices.h"
#include "onboarding/SetupState.h"

#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace velmo {

struct SetupViewModelParts {
    std::shared_ptr<SetupAgentTool> agentTool;
    std::shared_ptr<SetupConfigurator> configurator;
    SetupHost* host = nullptr;
    std::shared_ptr<SetupDownloader> downloader;
    std::shared_ptr<SetupSignIn> signIn;
    std::shared_ptr<SetupClock> clock;
    SetupDebugOptions debug;
    SetupKeyGuide keys;
};

class SetupViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the setup window")
    Q_PROPERTY(QString stateName READ stateName NOTIFY stateChanged)
    Q_PROPERTY(QString stepId READ stepId NOTIFY stateChanged)
    Q_PROPERTY(QString title READ title NOTIFY stateChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY stateChanged)
    Q_PROPERTY(QString downloadFailureMessage READ downloadFailureMessage NOTIFY stateChanged)
    Q_PROPERTY(bool isTerminalRunning READ isTerminalRunning NOTIFY stateChanged)
    Q_PROPERTY(int footerStep READ footerStep NOTIFY stateChanged)
    Q_PROPERTY(bool hasReachedHoldState READ hasReachedHoldState NOTIFY hasReachedHoldStateChanged)
    Q_PROPERTY(QString terminalOutput READ terminalOutput NOTIFY terminalOutputChanged)
    Q_PROPERTY(double downloadProgress READ downloadProgress NOTIFY downloadChanged)
    Q_PROPERTY(qint64 downloadedBytes READ downloadedBytes NOTIFY downloadChanged)
    Q_PROPERTY(qint64 totalBytes READ totalBytes NOTIFY downloadChanged)
    Q_PROPERTY(QString byteLine READ byteLine NOTIFY downloadChanged)
    Q_PROPERTY(bool existingCLIDetected READ existingCLIDetected NOTIFY existingCLIDetectedChanged)
    Q_PROPERTY(int selectedPanelLayout READ selectedPanelLayoutValue WRITE setSelectedPanelLayoutValue NOTIFY selectionChanged)
    Q_PROPERTY(int selectedLayoutStyle READ selectedLayoutStyleValue WRITE setSelectedLayoutStyleValue NOTIFY selectionChanged)
    Q_PROPERTY(int selectedSetupProvider READ selectedSetupProviderValue WRITE setSelectedSetupProviderValue NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedProviderName READ selectedProviderName NOTIFY selectionChanged)
    // The provider the flows sign in to (the agent tool's), not the card selection.
    Q_PROPERTY(QString providerName READ providerName NOTIFY servicesChanged)
    Q_PROPERTY(bool canOpenLogin READ canOpenLogin NOTIFY servicesChanged)
    // The sign-in address the tool printed (https only), shown as a link.
    Q_PROPERTY(QString loginUrl READ loginUrl NOTIFY loginUrlChanged)
    // The MCP registration failed: the reason is the subtitle, and Retry runs it again.
    Q_PROPERTY(bool configurationFailed READ configurationFailed NOTIFY stateChanged)
    // The keys of the last two steps, from the user's bindings.
    Q_PROPERTY(QVariantList layoutShortcuts READ layoutShortcuts CONSTANT)
    Q_PROPERTY(QVariantList handoffShortcuts READ handoffShortcuts CONSTANT)
    Q_PROPERTY(QStringList toggleKeys READ toggleKeys CONSTANT)
    // The hand-off step speaks of the tray icon only while the icon shows.
    Q_PROPERTY(bool trayIconShown READ trayIconShown NOTIFY trayIconShownChanged)
    Q_PROPERTY(QString handoffTitle READ handoffTitle NOTIFY trayIconShownChanged)
    Q_PROPERTY(QString handoffMessage READ handoffMessage NOTIFY trayIconShownChanged)

public:
    static constexpr int kDownloadPollMs = 100;
    static constexpr int kInstallPollMs = 5000;
    static constexpr int kSignInPollMs = 500;

    explicit SetupViewModel(SetupViewModelParts parts, QObject* parent = nullptr);
    ~SetupViewModel() override;

    const SetupState& state() const { return m_state; }
    // Guarded change through the transition table and the debug hold.
    void transition(const SetupState& to);
    // Bypasses the table: the failure screen's retry sets idle this way.
    void setState(const SetupState& state);

    QCoro::Task<> startSetup();
    QCoro::Task<> checkCLI();
    QCoro::Task<> checkAuth();
    QCoro::Task<> configureMCP();
    QCoro::Task<> startDownload(AIProvider provider);
    QCoro::Task<> openLogin();
    QCoro::Task<> skipAuth();
    void selectProvider(AIProvider provider);
    void startManualInstall(AIProvider provider);
    void startInstallPolling();
    void applyLayoutSelection();
    void appendOutput(const QString& text);
    // Stops the polls and a running sign-in child; later flows change nothing.
    void shutdown();

    // What the window's buttons call.
    Q_INVOKABLE void begin();
    Q_INVOKABLE void downloadAndSetUp();
    Q_INVOKABLE void retryDownload();
    Q_INVOKABLE void installFromWebsite();
    Q_INVOKABLE void cancelDownload();
    Q_INVOKABLE void backToProviders();
    Q_INVOKABLE void openLoginClicked();
    Q_INVOKABLE void skipAuthClicked();
    Q_INVOKABLE void proceedToHandoff();
    Q_INVOKABLE void retryAfterFailure();
    Q_INVOKABLE void retryConfiguration();
    // Opens the printed sign-in address (https only).
    Q_INVOKABLE void openLoginUrl();
    // Whether a provider card may be chosen: Gemini has none.
    Q_INVOKABLE void chooseProviderCard(int provider);
    // The card measured its size: posts it for the window unless a side is 0
    // or it equals the last size posted.
    Q_INVOKABLE void reportPanelSize(double width, double height);

    QString stateName() const { return m_state.caseName(); }
    QString stepId() const { return m_state.stepId(); }
    QString title() const { return m_state.title(); }
    QString subtitle() const { return m_state.subtitle(); }
    QString downloadFailureMessage() const { return m_state.message; }
    bool isTerminalRunning() const;
    // Which of the four footer dots is lit (0 provider, 1 sign-in, 2 layout, 3 hand-off).
    int footerStep() const;
    bool hasReachedHoldState() const { return m_hasReachedHoldState; }
    const QString& terminalOutput() const { return m_terminalOutput; }
    double downloadProgress() const { return m_downloadProgress; }
    qint64 downloadedBytes() const { return m_downloadedBytes; }
    qint64 totalBytes() const { return m_totalBytes; }
    QString byteLine() const;
    bool existingCLIDetected() const { return m_existingCLIDetected; }
    PanelLayout selectedPanelLayout() const { return m_selectedPanelLayout; }
    LayoutStyle selectedLayoutStyle() const { return m_selectedLayoutStyle; }
    void setSelectedPanelLayout(PanelLayout layout);
    void setSelectedLayoutStyle(LayoutStyle style);
    AIProvider selectedSetupProvider() const { return m_selectedSetupProvider; }
    QString selectedProviderName() const;
    QString providerName() const;
    bool canOpenLogin() const;
    const QString& loginUrl() const { return m_loginUrl; }
    bool configurationFailed() const { return m_state.kind == SetupState::Kind::configurationComplete && !m_state.flag; }
    SetupAgentTool* agentTool() const { return m_agentTool.get(); }
    bool isInstallPolling() const { return m_installPolling; }
    bool isDownloadPolling() const { return m_downloadPolling; }

    QVariantList layoutShortcuts() const { return toVariantList(m_keys.layoutShortcuts()); }
    QVariantList handoffShortcuts() const { return toVariantList(m_keys.handoffShortcuts()); }
    QStringList toggleKeys() const { return m_keys.toggleKeys; }
    bool trayIconShown() const { return m_trayIconShown; }
    QString handoffTitle() const { return SetupKeyGuide::handoffTitle(m_trayIconShown); }
    QString handoffMessage() const { return SetupKeyGuide::handoffMessage(m_trayIconShown); }
    QSizeF lastReportedPanelSize() const { return m_lastPanelSize; }

    // Sizes in SI units ("1.2 MB").
    static QString formatBytes(qint64 bytes);

signals:
    void stateChanged();
    void hasReachedHoldStateChanged();
    void terminalOutputChanged();
    void downloadChanged();
    void existingCLIDetectedChanged();
    void selectionChanged();
    void servicesChanged();
    void loginUrlChanged();
    void trayIconShownChanged();

private:
    void followTrayIcon();
    void track(const std::optional<QString>& event, const QString& path, const QString& title,
               const QVariantMap& data = {});
    void pageView(const QString& path, const QString& title) { track(std::nullopt, path, title); }
    void detected(bool installed);
    QCoro::Task<> runDownloadPoll(quint64 generation);
    QCoro::Task<> runInstallPoll(quint64 generation);
    void stopDownloadPoll();
    void stopInstallPoll();
    void setDownload(double progress, qint64 downloaded, qint64 total);
    void setLoginUrl(const QString& url);
    int selectedPanelLayoutValue() const { return int(m_selectedPanelLayout); }
    void setSelectedPanelLayoutValue(int value) { setSelectedPanelLayout(PanelLayout(value)); }
    int selectedLayoutStyleValue() const { return int(m_selectedLayoutStyle); }
    void setSelectedLayoutStyleValue(int value) { setSelectedLayoutStyle(LayoutStyle(value)); }
    int selectedSetupProviderValue() const { return int(m_selectedSetupProvider); }
    void setSelectedSetupProviderValue(int value);

    std::shared_ptr<SetupAgentTool> m_agentTool;
    std::shared_ptr<SetupConfigurator> m_configurator;
    QPointer<SetupHost> m_host;
    std::shared_ptr<SetupDownloader> m_downloader;
    std::shared_ptr<SetupSignIn> m_signIn;
    std::shared_ptr<SetupClock> m_clock;
    SetupDebugOptions m_debug;
    SetupKeyGuide m_keys;
    QSizeF m_lastPanelSize;
    QString m_loginUrl;

    SetupState m_state;
    bool m_hasReachedHoldState = false;
    QString m_terminalOutput;
    double m_downloadProgress = 0.0;
    qint64 m_downloadedBytes = 0;
    qint64 m_totalBytes = 0;
    bool m_existingCLIDetected = false;
    bool m_trayIconShown = false;
    PanelLayout m_selectedPanelLayout = PanelLayout::fullHeight;
    LayoutStyle m_selectedLayoutStyle = LayoutStyle::deepOcean;
    AIProvider m_selectedSetupProvider = AIProvider::claude;
    // Each poll runs while its generation is current; stopping bumps it.
    quint64 m_downloadPollGeneration = 0;
    // Each download run's outcome counts only while its run is current; Cancel bumps it.
    quint64 m_downloadRun = 0;
    quint64 m_installPollGeneration = 0;
    bool m_downloadPolling = false;
    bool m_installPolling = false;
    bool m_shutDown = false;
};

} // namespace velmo
