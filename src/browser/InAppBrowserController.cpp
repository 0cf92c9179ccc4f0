#include "browser/InAppBrowserController.h"

#include "bridge/BrowserBridgeServer.h"
#include "browser/BridgeNavigationRule.h"
#include "browser/BrowserScripts.h"
#include "core/Log.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velmo {

namespace {
using Reply = std::function<void(BrowserResponse)>;
} // namespace

InAppBrowserController::InAppBrowserController(BrowserTabManager::PageFactory factory, QObject* parent)
    : QObject(parent), m_tabs(std::move(factory))
{
    m_overlayActions = new OverlayActions([this] { return m_isAnalyzing; },
        [this](bool analyzing) {
            if (m_isAnalyzing == analyzing)
                return;
            m_isAnalyzing = analyzing;
            emit analyzingChanged();
        },
        [this] { resetOverlayAnalyzingState(); }, this);
    m_tabs.overlayMessageHandler().setOnAnalyzeRequested(
        [actions = QPointer<OverlayActions>(m_overlayActions)](const OverlayRequest& request) {
            if (actions)
                actions->handleAnalyze(request);
        });
    m_tabs.overlayMessageHandler().setOnSaveRequested(
        [actions = QPointer<OverlayActions>(m_overlayActions)](const OverlayRequest& request) {
            if (actions)
                actions->handleSave(request);
        });
}

void InAppBrowserController::setBridgeServer(BrowserBridgeServer* server)
{
    m_server = server;
}

void InAppBrowserController::bridgeDidReceiveMessage(const BrowserMessage& message)
{
    // Each command runs on its own; its reply leaves when it ends.
    QTimer::singleShot(0, this, [this, message] { handleCommand(message); });
}

void InAppBrowserController::bridgeConnectionStateChanged(bool connected)
{
    logInfo(browser) << QStringLiteral("panel: Bridge connection state changed: ") + (connected ? "true" : "false");
}

BrowserTab* InAppBrowserController::tabForMessage(const std::optional<QString>& agentId,
                                                  const std::optional<QString>& agentName,
                                                  const std::optional<QString>& threadId)
{
    if (agentId)
        return m_tabs.claimTab(*agentId, agentName.value_or(*agentId), threadId);
    if (m_hooks.activeThread) {
        if (const std::optional<ActiveThread> active = m_hooks.activeThread())
            return m_tabs.claimTab(active->agentId, active->agentName, active->threadId);
    }
    return m_tabs.activeTab();
}

void InAppBrowserController::handleCommand(const BrowserMessage& message)
{
    logHandlingCommand(message);
    QPointer<InAppBrowserController> self(this);
    auto sent = std::make_shared<bool>(false);
    const Reply reply = [self, sent](const BrowserResponse& response) {
        if (*sent)
            return; // a command answers once
        *sent = true;
        if (!response.success)
            logError(browser) << QStringLiteral("panel: Command failed: ") + response.error.value_or(QString());
        if (!self)
            return;
        if (self->m_sink)
            self->m_sink(response);
        else if (self->m_server)
            self->m_server->sendResponse(response);
    };
    const auto fail = [message, reply](const QString& error) { reply(BrowserResponse::failed(message, error)); };
    const auto succeed = [message, reply](std::optional<ResponseData> data) {
        reply(BrowserResponse::succeeded(message, std::move(data)));
    };

    BrowserTab* tab = tabForMessage(message.agentId, message.agentName, message.threadId);
    if (!tab)
        return fail(BrowserError{BrowserErrorKind::webViewNotReady, {}}.description());

    const BrowserCommand& command = message.command;
    const auto textOrFail = [fail](auto onText) {
        return [fail, onText](const PageOutcome& outcome) { outcome.ok() ? onText(outcome.value) : fail(outcome.error); };
    };
    switch (command.type) {
    case BrowserCommandType::navigate:
        return runNavigate(message, tab, reply);
    case BrowserCommandType::extract:
        if (command.extractType == BrowserExtractType::profileData)
            return tab->extractProfileData(textOrFail([succeed](const QString& text) {
                succeed(ResponseData::extraction(text, BrowserExtractType::profileData));
            }));
        return tab->evaluateJavaScript(browserscripts::extractScript(command.extractType, command.selector),
                                       textOrFail([succeed, type = command.extractType](const QString& text) {
                                           succeed(ResponseData::extraction(text, type));
                                       }));
    case BrowserCommandType::screenshot:
        return tab->captureScreenshot(command.fullPage, [succeed, fail](const std::optional<Screenshot>& shot, const QString& error) {
            if (!shot)
                return fail(error);
            succeed(ResponseData::screenshot(QString::fromLatin1(shot->png.toBase64()), shot->width, shot->height));
        });
    case BrowserCommandType::scroll:
        return tab->scroll(command.direction, command.amount,
                           textOrFail([succeed](const QString&) { succeed(ResponseData::empty()); }));
    case BrowserCommandType::executeJS:
        return tab->evaluateJavaScript(command.script,
                                       textOrFail([succeed](const QString& text) { succeed(ResponseData::jsResult(text)); }));
    case BrowserCommandType::openAnalysisPanel:
        return runAnalysis(message, reply);
    case BrowserCommandType::memory: {
        MemoryResultData result;
        if (m_hooks.memory)
            result = m_hooks.memory(command.memory, message.agentId, message.threadId);
        return succeed(ResponseData::memory(result));
    }
    case BrowserCommandType::close:
        runClose(tab);
        return succeed(ResponseData::empty());
    case BrowserCommandType::getStatus: {
        const std::optional<QUrl> url = tab->currentURL();
        return succeed(ResponseData::status(url.has_value(), url ? std::optional<QString>(url->toString()) : std::nullopt,
                                            tab->pageTitle().isEmpty() ? std::nullopt : std::optional<QString>(tab->pageTitle())));
    }
    }
}

void InAppBrowserController::runNavigate(const BrowserMessage& message, BrowserTab* tab, std::function<void(BrowserResponse)> reply)
{
    const BrowserCommand& command = message.command;
    const std::optional<QUrl> url = BrowserTab::normalizedURL(command.url);
    const BridgeNavigationRule rule{m_hooks.projectFolder ? m_hooks.projectFolder() : QString(),
                                    m_hooks.adminMode && m_hooks.adminMode()};
    if (!url || !rule.allows(*url))
        return reply(BrowserResponse::failed(message, BrowserError{BrowserErrorKind::invalidURL, command.url}.description()));
    if (m_hooks.showPanel)
        m_hooks.showPanel();
    BrowserTab* active = m_tabs.activeTab();
    if (!active || active->id() != tab->id()) {
        const int position = m_tabs.indexOf(tab);
        if (message.agentId && position >= 0)
            m_tabs.setActiveTabIndex(position);
        else
            tab->markActivity();
    }
    QPointer<BrowserTab> target(tab);
    const bool extraWait = command.waitForLoad;
    const auto answer = [message, reply, target] {
        if (!target)
            return reply(BrowserResponse::failed(message, QStringLiteral("The tab was closed")));
        const std::optional<QUrl> current = target->currentURL();
        reply(BrowserResponse::succeeded(message, ResponseData::navigation(current ? current->toString() : QString(),
                                                                           target->pageTitle())));
    };
    tab->navigateTo(*url, [message, reply, target, extraWait, answer](const PageOutcome& outcome) {
        if (!outcome.ok())
            return reply(BrowserResponse::failed(message, outcome.error));
        if (!extraWait || !target)
            return answer();
        target->waitForLoad([message, reply, answer](const PageOutcome& waited) {
            waited.ok() ? answer() : reply(BrowserResponse::failed(message, waited.error));
        });
    });
}

void InAppBrowserController::runAnalysis(const BrowserMessage& message, std::function<void(BrowserResponse)> reply)
{
    // The app decodes the result once; what it refuses fails here.
    if (!m_hooks.showAnalysis || !m_hooks.showAnalysis(message.command.analysisJSON.toUtf8(), message))
        return reply(BrowserResponse::failed(message, QStringLiteral("Invalid analysis JSON")));
    m_isAnalyzing = false;
    emit analyzingChanged();
    resetOverlayAnalyzingState();
    reply(BrowserResponse::succeeded(message, ResponseData::empty()));
}

void InAppBrowserController::runClose(BrowserTab* tab)
{
    m_tabs.closeTab(tab);
    BrowserTab* active = m_tabs.activeTab();
    if ((!active || !active->currentURL()) && m_hooks.hidePanel)
        m_hooks.hidePanel();
}

void InAppBrowserController::resetOverlayAnalyzingState()
{
    if (BrowserTab* tab = m_tabs.activeTab())
        tab->evaluateOverlayScript(QStringLiteral("window.__velmoSetAnalyzing && window.__velmoSetAnalyzing(false)"),
                                   [](const PageOutcome&) {});
}

} // namespace velmo
