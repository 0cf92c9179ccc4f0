#include "browser/BrowserTab.h"

#include "browser/OverlayMessageHandler.h"

#include "browser/BrowserScripts.h"
#include "core/Log.h"

#include <QBuffer>
#include <QHostAddress>
#include <QElapsedTimer>

namespace velmo {

namespace {
QString agentText(const std::optional<QString>& agentId) { return agentId.value_or(QStringLiteral("user")); }
} // namespace

BrowserTab::BrowserTab(std::unique_ptr<BrowserPage> page, TabIdentity identity, QObject* parent)
    : QObject(parent), m_page(std::move(page)), m_identity(std::move(identity))
{
    m_loadTimer.setSingleShot(true);
    connect(&m_loadTimer, &QTimer::timeout, this, [this] {
        m_isLoading = false;
        emit stateChanged();
        endWait(PageOutcome::failure(QStringLiteral("The request timed out.")));
    });
    connect(m_page.get(), &BrowserPage::navigationStarted, this, [this] {
        m_isLoading = true;
        emit stateChanged();
    });
    connect(m_page.get(), &BrowserPage::navigationFinished, this, &BrowserTab::navigationDidFinish);
    connect(m_page.get(), &BrowserPage::navigationFailed, this, &BrowserTab::navigationDidFail);
    connect(m_page.get(), &BrowserPage::overlayMessage, this, [this](const QVariantMap& body) {
        if (m_page)
            emit overlayMessage(body, m_page->url());
    });
    logDebug(browser) << QStringLiteral("tab: [%1] created — agent: %2 thread: %3")
            .arg(shortId(), agentText(m_identity.agentId), m_identity.threadId.value_or(QStringLiteral("nil")));
}

BrowserTab::~BrowserTab()
{
    endWait(PageOutcome::failure(QStringLiteral("The tab was closed")));
    // Page callbacks that end during the page's teardown see no tab any more.
    std::unique_ptr<BrowserPage> page = std::move(m_page);
    page.reset();
}

QString BrowserTab::shortId() const
{
    return m_id.toString(QUuid::WithoutBraces).left(8).toUpper();
}

QString BrowserTab::displayTitle() const
{
    if (!m_pageTitle.isEmpty())
        return m_pageTitle;
    return m_identity.isPopup ? QStringLiteral("Popup") : QStringLiteral("New Tab");
}

namespace {

// Whether an address typed without a scheme names this machine or a port: a
// server there ("127.0.0.1:8000/page.html", "localhost:3000") speaks plain
// http, as a browser guesses; any other address gets the secure scheme.
bool guessesPlainHttp(const QString& text)
{
    const QUrl url(QStringLiteral("http://") + text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString host = url.host();
    return url.port() != -1 || host == QLatin1String("localhost") || host.endsWith(QLatin1String(".localhost"))
        || QHostAddress(host).isLoopback();
}

} // namespace

std::optional<QUrl> BrowserTab::normalizedURL(const QString& text)
{
    QString full = text;
    if (!text.startsWith(QLatin1String("http://")) && !text.startsWith(QLatin1String("https://"))
        && !text.startsWith(QLatin1String("file://")))
        full = (guessesPlainHttp(text) ? QStringLiteral("http://") : QStringLiteral("https://")) + text;
    const QUrl url(full, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || (url.scheme() != QLatin1String("file") && url.host().isEmpty()))
        return std::nullopt;
    return url;
}

void BrowserTab::navigate(const QString& text, Done done)
{
    const std::optional<QUrl> url = normalizedURL(text);
    if (!url) {
        done(PageOutcome::failure(BrowserError{BrowserErrorKind::invalidURL, text}.description()));
        return;
    }
    navigateTo(*url, std::move(done));
}

void BrowserTab::navigateTo(const QUrl& url, Done done)
{
    logInfo(browser) << QStringLiteral("tab: [%1] Navigating to: %2").arg(shortId(), url.toString(QUrl::RemoveQuery));
    logDebug(browser) << QStringLiteral("tab: [%1] Navigating to: %2").arg(shortId(), url.toString().left(200));
    m_currentURL = url;
    m_isLoading = true;
    emit stateChanged();
    m_page->load(url);
    waitForLoad(std::move(done));
}

void BrowserTab::waitForLoad(Done done)
{
    if (!m_isLoading) {
        done(PageOutcome::success());
        return;
    }
    // One wait at a time: the one it replaces ends now rather than never.
    endWait(PageOutcome::failure(QStringLiteral("The navigation was superseded by another one")));
    m_loadWait = std::move(done);
    m_loadTimer.start(m_loadTimeoutMs);
}

void BrowserTab::endWait(const PageOutcome& outcome)
{
    m_loadTimer.stop();
    Done wait = std::move(m_loadWait);
    m_loadWait = nullptr;
    if (wait)
        wait(outcome);
}

void BrowserTab::navigationDidFinish()
{
    m_isLoading = false;
    const QUrl url = m_page->url();
    // A blank page (a new or reset tab) has no address to show.
    const bool blank = url.isEmpty() || url.toString() == QLatin1String("about:blank");
    m_currentURL = blank ? std::nullopt : std::optional<QUrl>(url);
    m_pageTitle = m_page->title();
    emit stateChanged();
    endWait(PageOutcome::success());
    m_overlay.pageLoaded();
    if (!OverlayMessageHandler::isSocialHost(url.host()))
        return;
    // A page the overlay could not enter simply has none until its next load.
    m_overlay.injectOverlay(*m_page);
    emit socialPageLoaded();
}

void BrowserTab::evaluateOverlayScript(const QString& script, Done done)
{
    if (!m_page)
        return done(PageOutcome::failure(QStringLiteral("The tab was closed")));
    m_page->runOverlayScript(script, std::move(done));
}

void BrowserTab::navigationDidFail(const QString& error)
{
    m_isLoading = false;
    emit stateChanged();
    endWait(PageOutcome::failure(error));
}

void BrowserTab::evaluateJavaScript(const QString& script, Done done)
{
    const qint64 sequence = ++m_jsSequence;
    const qint64 inFlight = ++m_inFlightJS;
    const QString agent = agentText(m_identity.agentId);
    if (inFlight < 2)
        logDebug(browser) << QStringLiteral("tab: [%1] JS entry #%2 agent=%3 script=%4")
                .arg(shortId()).arg(sequence).arg(agent, browserscripts::preview(script));
    else
        logWarning(browser) << QStringLiteral("tab: [%1] ⚠️ JS OVERLAP #%2 in-flight=%3 agent=%4 script=%5")
                .arg(shortId()).arg(sequence).arg(inFlight).arg(agent, browserscripts::preview(script));
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QPointer<BrowserTab> self(this);
    m_page->runScript(script, [self, sequence, started, done = std::move(done)](const PageOutcome& outcome) {
        if (self && self->m_page) {
            self->m_inFlightJS = std::max<qint64>(0, self->m_inFlightJS - 1);
            logDebug(browser) << QStringLiteral("tab: [%1] JS exit  #%2 in-flight=%3 duration=%4ms")
                    .arg(self->shortId()).arg(sequence).arg(self->m_inFlightJS).arg(started->elapsed());
        }
        done(outcome);
    });
}

void BrowserTab::extractProfileData(Done done)
{
    const bool profile = m_currentURL && !m_currentURL->host().isEmpty()
        && m_currentURL->host().contains(QString::fromLatin1(browserscripts::kSocialDomain));
    evaluateJavaScript(profile ? browserscripts::profileScript() : browserscripts::pageScript(), std::move(done));
}

void BrowserTab::scroll(ScrollDirection direction, std::optional<qint64> amount, Done done)
{
    QPointer<BrowserTab> self(this);
    evaluateJavaScript(browserscripts::scrollScript(direction, amount), [self, done](const PageOutcome& outcome) {
        if (!outcome.ok() || !self) {
            done(outcome.ok() ? PageOutcome::failure(QStringLiteral("The tab was closed")) : outcome);
            return;
        }
        // The pause outlives a tab closed meanwhile, so the scroll still answers.
        QTimer::singleShot(kScrollSettleMs, [self, done] {
            done(self ? PageOutcome::success() : PageOutcome::failure(QStringLiteral("The tab was closed")));
        });
    });
}

void BrowserTab::captureScreenshot(bool fullPage, ScreenshotDone done)
{
    if (!fullPage) {
        grabAndEncode(QSize(), std::move(done));
        return;
    }
    QPointer<BrowserTab> self(this);
    evaluateJavaScript(browserscripts::pageHeightScript(), [self, done](const PageOutcome& height) {
        if (!height.ok() || !self)
            return done(std::nullopt, height.ok() ? QStringLiteral("The tab was closed") : height.error);
        self->evaluateJavaScript(browserscripts::pageWidthScript(), [self, done, height](const PageOutcome& width) {
            if (!width.ok() || !self)
                return done(std::nullopt, width.ok() ? QStringLiteral("The tab was closed") : width.error);
            bool okH = false, okW = false;
            const double h = height.value.toDouble(&okH);
            const double w = width.value.toDouble(&okW);
            QSize size;
            if (okH && okW && h >= 1 && w >= 1)
                size = QSize(std::min<int>(int(w), kMaxScreenshotSide), std::min<int>(int(h), kMaxScreenshotSide));
            self->grabAndEncode(size, done);
        });
    });
}

void BrowserTab::grabAndEncode(const QSize& pageSize, ScreenshotDone done)
{
    m_page->grab(pageSize, [done = std::move(done)](const QImage& image) {
        QByteArray png;
        QBuffer buffer(&png);
        if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
            return done(std::nullopt, BrowserError{BrowserErrorKind::screenshotFailed, {}}.description());
        done(Screenshot{png, image.width(), image.height()}, QString());
    });
}

void BrowserTab::reset()
{
    m_page->stop();
    m_page->load(QUrl(QStringLiteral("about:blank")));
    m_currentURL.reset();
    m_pageTitle.clear();
    m_isLoading = false;
    emit stateChanged();
    // Nothing reports the end of a wait on a reset tab, so it ends here.
    endWait(PageOutcome::failure(QStringLiteral("The tab was reset")));
}

void BrowserTab::markActivity()
{
    m_hasActivity = true;
    emit stateChanged();
    QTimer::singleShot(kActivityMs, this, [this] {
        m_hasActivity = false;
        emit stateChanged();
    });
}

void BrowserTab::goBack()
{
    // Never called without history: the back button is disabled then.
    if (canGoBack())
        m_page->goBack();
}

} // namespace velmo
