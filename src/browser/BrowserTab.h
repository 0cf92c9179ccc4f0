#pragma once
// One tab: a page with the state the tab bar and toolbar show, and the page
// operations the agents' commands use. Each asynchronous operation calls its
// callback exactly once: a load wait that is replaced, reset, timed out or
// left behind by a closed tab ends with a failure instead of hanging.
#include "browser/BrowserPage.h"
#include "browser/OverlayInjectionService.h"
#include "bridge/BrowserMessage.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace velmo {

struct TabIdentity {
    std::optional<QString> agentId;
    std::optional<QString> agentName;
    std::optional<QString> threadId;
    bool isPopup = false;
};

struct Screenshot {
    QByteArray png;
    int width = 0;
    int height = 0;
};

class BrowserTab : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString tabId READ tabIdText CONSTANT)
    Q_PROPERTY(QString currentUrl READ currentUrlText NOTIFY stateChanged)
    Q_PROPERTY(QString pageTitle READ pageTitle NOTIFY stateChanged)
    Q_PROPERTY(QString displayTitle READ displayTitle NOTIFY stateChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(bool hasActivity READ hasActivity NOTIFY stateChanged)
    Q_PROPERTY(QString agentName READ agentNameText CONSTANT)
    Q_PROPERTY(bool isPopup READ isPopup CONSTANT)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY stateChanged)
public:
    using Done = std::function<void(const PageOutcome&)>;
    using ScreenshotDone = std::function<void(const std::optional<Screenshot>&, const QString& error)>;

    static constexpr int kDefaultLoadTimeoutMs = 60000;
    static constexpr int kActivityMs = 1500;
    static constexpr int kScrollSettleMs = 300;
    // Full-page screenshots are cut to this many pixels on each side.
    static constexpr int kMaxScreenshotSide = 8192;

    BrowserTab(std::unique_ptr<BrowserPage> page, TabIdentity identity, QObject* parent = nullptr);
    ~BrowserTab() override;

    QUuid id() const { return m_id; }
    QString shortId() const;
    const std::optional<QString>& agentId() const { return m_identity.agentId; }
    const std::optional<QString>& agentName() const { return m_identity.agentName; }
    const std::optional<QString>& threadId() const { return m_identity.threadId; }
    bool isPopup() const { return m_identity.isPopup; }
    bool isUserTab() const { return !m_identity.agentId.has_value(); }
    BrowserPage* page() const { return m_page.get(); }

    std::optional<QUrl> currentURL() const { return m_currentURL; }
    QString pageTitle() const { return m_pageTitle; }
    QString displayTitle() const;
    bool isLoading() const { return m_isLoading; }
    bool hasActivity() const { return m_hasActivity; }
    qint64 inFlightJSCount() const { return m_inFlightJS; }
    qint64 jsSequenceCounter() const { return m_jsSequence; }

    // The time limit of one load wait (60 s unless a test sets a shorter one).
    void setLoadTimeout(int ms) { m_loadTimeoutMs = ms; }

    // The address text completed to a URL, or none when it does not parse.
    static std::optional<QUrl> normalizedURL(const QString& text);

    void navigate(const QString& text, Done done);
    void navigateTo(const QUrl& url, Done done);
    void waitForLoad(Done done);
    void evaluateJavaScript(const QString& script, Done done);
    // Runs a script in the overlay's world (its page functions live there).
    void evaluateOverlayScript(const QString& script, Done done);
    const OverlayInjectionService& overlayInjection() const { return m_overlay; }
    void extractProfileData(Done done);
    void scroll(ScrollDirection direction, std::optional<qint64> amount, Done done);
    void captureScreenshot(bool fullPage, ScreenshotDone done);
    void reset();
    void markActivity();
    bool canGoBack() const { return m_page && m_page->canGoBack(); }
    Q_INVOKABLE void goBack();

    void navigationDidFinish();
    void navigationDidFail(const QString& error);

signals:
    void stateChanged();
    // The page finished loading a page on the social site.
    void socialPageLoaded();
    // The overlay in this tab's page posted `body`; `pageUrl` is the page's address then.
    void overlayMessage(const QVariantMap& body, const QUrl& pageUrl);

private:
    QString tabIdText() const { return m_id.toString(QUuid::WithoutBraces); }
    QString currentUrlText() const { return m_currentURL ? m_currentURL->toString() : QString(); }
    QString agentNameText() const { return m_identity.agentName.value_or(QString()); }
    void endWait(const PageOutcome& outcome);
    void grabAndEncode(const QSize& pageSize, ScreenshotDone done);

    QUuid m_id = QUuid::createUuid();
    std::unique_ptr<BrowserPage> m_page;
    TabIdentity m_identity;
    std::optional<QUrl> m_currentURL;
    QString m_pageTitle;
    bool m_isLoading = false;
    bool m_hasActivity = false;
    qint64 m_inFlightJS = 0;
    qint64 m_jsSequence = 0;
    int m_loadTimeoutMs = kDefaultLoadTimeoutMs;
    Done m_loadWait;
    QTimer m_loadTimer;
    OverlayInjectionService m_overlay;
};

} // namespace velmo
