#include "app/ContentHosting.h"

#include "agents/sessions/AgentSessionManager.h"
#include "agents/sessions/thread/BootWait.h"
#include "agents/sessions/thread/RoutineExecution.h"
#include "app/analytics/AnalyticsService.h"
#include "app/environment/AppEnvironment.h"
#include "bridge/BrowserMessage.h"
#include "content/AnalysisPanelModel.h"
#include "content/AnalysisTabStore.h"
#include "content/ContentLibraryService.h"
#include "content/ContentLibraryViewModel.h"
#include "content/HookAnalysisService.h"
#include "core/Log.h"
#include "core/NotificationHub.h"
#include "core/RecordId.h"
#include "persistence/ObjectStore.h"
#include "persistence/SavedPost.h"
#include "shell/PanelWindowService.h"
#include "shell/QmlPanelWindow.h"

#include <QFileInfo>
#include <QLocale>

namespace velmo {

namespace {
const QUrl kAnalysisContent(QStringLiteral("qrc:/qt/qml/Velmo/Content/AnalysisPanelView.qml"));
const QUrl kLibraryContent(QStringLiteral("qrc:/qt/qml/Velmo/Content/ContentLibraryPanelView.qml"));
constexpr int kSimilarFormulaLimit = 5;

// A score in its shortest exact form, with at least one digit after the point.
QString scoreText(double value)
{
    QString text = QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}
} // namespace

ContentHosting::ContentHosting(QQmlEngine& engine, QObject* parent) : QObject(parent), m_engine(engine)
{
    connect(&NotificationHub::shared(), &NotificationHub::reopenAnalysisPanel, this,
        &ContentHosting::reopenAnalysisPanel);
}

// The panels' windows go with a deferred delete: the models they bind to go
// after them, so no view reads a model that is gone.
ContentHosting::~ContentHosting()
{
    if (m_panel)
        m_panel.release()->deleteLater();
    if (m_libraryView)
        m_libraryView.release()->deleteLater();
}

void ContentHosting::attachStore(ObjectStore* store)
{
    if (m_library || !store)
        return;
    m_library = std::make_unique<ContentLibraryService>(store->makeContext());
    m_analysis = std::make_unique<HookAnalysisService>(m_library.get());
    m_tabs = std::make_unique<AnalysisTabStore>(store);
    m_panel = std::make_unique<AnalysisPanelModel>(m_tabs.get());
    m_panel->setSaver([analysis = m_analysis.get()](const HookAnalysisResult& result) {
        return analysis->saveFormula(result);
    });
    connect(m_panel.get(), &AnalysisPanelModel::closeRequested, this, [this] {
        if (m_service)
            m_service->hideAnalysisPanel();
    });
    m_libraryView = std::make_unique<ContentLibraryViewModel>(m_library.get());
    connect(m_libraryView.get(), &ContentLibraryViewModel::closeRequested, this, [this] {
        if (m_service)
            m_service->hideLibraryPanel();
    });
    logInfo(app) << QStringLiteral("content: analysis and library services wired");
    emit servicesReady();
}

void ContentHosting::setEnvironment(AppEnvironment* environment)
{
    m_environment = environment;
}

QString ContentHosting::projectPath() const
{
    const AgentSessionManager* manager = m_environment ? m_environment->activeFullSessionManager() : nullptr;
    return manager ? manager->projectPath() : QString();
}

void ContentHosting::install(PanelWindowService& service)
{
    m_service = &service;
    service.windowFactory().setMaker(PanelType::analysis, [this](const PanelWindowRequest& request) {
        attachStore(request.store);
        const QVariantMap properties{{QStringLiteral("panel"), QVariant::fromValue<QObject*>(m_panel.get())}};
        return std::make_unique<QmlPanelWindow>(m_engine, request.kind, request.service, kAnalysisContent,
            properties, request.frame);
    });
    // The library reads the store afresh at every show, also of a panel already on screen.
    connect(&service, &PanelWindowService::panelShowRequested, this, [this](PanelType kind) {
        if (kind == PanelType::library && m_libraryView)
            m_libraryView->load();
    });
    service.windowFactory().setMaker(PanelType::library, [this](const PanelWindowRequest& request) {
        attachStore(request.store);
        const QVariantMap properties{
            {QStringLiteral("viewModel"), QVariant::fromValue<QObject*>(m_libraryView.get())}};
        return std::make_unique<QmlPanelWindow>(m_engine, request.kind, request.service, kLibraryContent,
            properties, request.frame);
    });
}

void ContentHosting::showAnalysis(const HookAnalysisResult& result, AnalysisProvenance provenance)
{
    if (!m_tabs) {
        logError(app) << QStringLiteral("content: no store for the analysis panel");
        return;
    }
    logInfo(app) << QStringLiteral("panels: showAnalysisPanel — score: %1, hookType: %2, suggestions: %3, provenance: %4")
            .arg(scoreText(result.score.overall), result.formula.hookType)
            .arg(result.score.suggestions.size())
            .arg(provenance.displayText().value_or(QStringLiteral("<none>")));
    const QString path = projectPath();
    m_tabs->setProjectPath(path);
    if (!provenance.projectName && !path.isEmpty())
        provenance.projectName = QFileInfo(path).fileName();
    m_tabs->add(result, std::move(provenance));
    m_panel->rebuild();
    if (m_service)
        m_service->showAnalysisPanel();
}

bool ContentHosting::openAgentAnalysis(const QByteArray& analysisJSON, AnalysisProvenance provenance)
{
    std::optional<HookAnalysisResult> result = decodeHookAnalysisResult(analysisJSON);
    if (!result)
        return false;
    const HookDimensions& d = result->score.dimensions;
    logInfo(browser) << QStringLiteral("panel: openAnalysisPanel decoded — score: %1, hookType: %2, dimensions: %3, suggestions: %4")
            .arg(scoreText(result->score.overall), result->formula.hookType.left(40),
                QStringList{scoreText(d.curiosity), scoreText(d.emotion), scoreText(d.specificity),
                    scoreText(d.relatability), scoreText(d.platformFit)}.join(QLatin1Char('/')))
            .arg(result->score.suggestions.size());
    if (m_library) {
        const int similar = attachSimilarFormulas(*result);
        logInfo(browser) << QStringLiteral("panel: openAnalysisPanel — similarFormulas: %1").arg(similar);
    }
    trackAnalysisPanelOpen();
    showAnalysis(*result, std::move(provenance));
    return true;
}

std::function<bool(const QByteArray&, const BrowserMessage&)> ContentHosting::agentAnalysisHook()
{
    return [self = QPointer<ContentHosting>(this)](const QByteArray& analysisJSON, const BrowserMessage& sender) {
        AnalysisProvenance provenance;
        provenance.agentId = sender.agentId;
        provenance.agentName = sender.agentName;
        provenance.threadId = sender.threadId;
        return self && self->openAgentAnalysis(analysisJSON, std::move(provenance));
    };
}

int ContentHosting::attachSimilarFormulas(HookAnalysisResult& result) const
{
    if (!m_library)
        return 0;
    auto similar = m_library->fetchSimilarFormulas(result.formula.hookType, kSimilarFormulaLimit);
    result.similarFormulas = similar ? similar.value() : QList<std::shared_ptr<SavedHookFormula>>();
    return int(result.similarFormulas.size());
}

void ContentHosting::trackAnalysisPanelOpen() const
{
    AnalyticsService* analytics = m_environment ? m_environment->analyticsService() : nullptr;
    if (!analytics || !analytics->isEnabled())
        return;
    analytics->trackPageView(QStringLiteral("/analysis"), QStringLiteral("Analysis Panel"));
    analytics->track(QStringLiteral("analysis-panel-open"), QStringLiteral("/analysis"), QStringLiteral("Analysis Panel"));
}

void ContentHosting::reopenAnalysisPanel()
{
    if (!m_tabs)
        return;
    m_tabs->setProjectPath(projectPath());
    if (!m_tabs->restore() || m_tabs->tabs().isEmpty()) {
        logInfo(app) << QStringLiteral("content: no analysis tabs to reopen");
        return;
    }
    m_panel->rebuild();
    if (m_service)
        m_service->showAnalysisPanel();
}

OverlayActionPorts ContentHosting::overlayPorts()
{
    OverlayActionPorts ports;
    ports.sendToActiveAgent = [this](QString prompt) { return sendToActiveAgent(std::move(prompt)); };
    ports.localAnalysisReady = [this] { return m_analysis != nullptr; };
    ports.analyzeLocally = [this](QUrl url, QVariantMap data) { return analyzeLocally(std::move(url), std::move(data)); };
    // The JSON form leaves the similar formulas out: they are looked up again.
    ports.showAnalysis = [this](const QJsonObject& encoded) {
        auto result = decodeHookAnalysisResult(encoded);
        if (!result || !m_service)
            return false;
        attachSimilarFormulas(*result);
        showAnalysis(*result, {});
        return true;
    };
    ports.libraryReady = [this] { return m_library != nullptr; };
    ports.savePost = [this](const OverlayRequest& post) { return savePost(post); };
    ports.track = [this](const QString& event) {
        AnalyticsService* analytics = m_environment ? m_environment->analyticsService() : nullptr;
        if (analytics && analytics->isEnabled())
            analytics->track(event, QStringLiteral("/browser/overlay"), QStringLiteral("Browser Overlay"));
    };
    return ports;
}

QCoro::Task<AgentHandOffResult> ContentHosting::sendToActiveAgent(QString prompt)
{
    QPointer<AgentSessionManager> manager = m_environment ? m_environment->activeFullSessionManager() : nullptr;
    QPointer<RoutineExecution> thread = manager ? manager->activeExecution() : nullptr;
    if (!thread)
        co_return AgentHandOffResult{AgentHandOff::noSession, {}};
    // The prompt is a message of the thread like any other: later turns carry
    // its answer with it, and a thread without an agent starts with it.
    const std::optional<TurnFailure> failure = co_await manager->sendTurn(thread.data(), ThreadTurn::userText(prompt));
    if (failure && failure->stage == TurnFailure::Stage::boot)
        co_return AgentHandOffResult{AgentHandOff::bootFailed, failure->text};
    if (failure && failure->stage == TurnFailure::Stage::noService)
        co_return AgentHandOffResult{AgentHandOff::serviceUnavailable, {}};
    if (failure)
        co_return AgentHandOffResult{AgentHandOff::sendFailed, failure->text};
    co_return AgentHandOffResult{AgentHandOff::sent, {}};
}

QCoro::Task<std::variant<QJsonObject, QString>> ContentHosting::analyzeLocally(QUrl postUrl, QVariantMap postData)
{
    if (!m_analysis)
        co_return QStringLiteral("the analysis service is not available");
    const HookAnalysisResult result = co_await m_analysis->analyzePost(postUrl.toString(), std::move(postData));
    co_return encodeHookAnalysisResult(result);
}

std::optional<QString> ContentHosting::savePost(const OverlayRequest& post)
{
    auto saved = SavedPost::create(newRecordIdText(true), post.postUrl.toString(), QStringLiteral("instagram"),
                                   QDateTime::currentDateTimeUtc());
    if (post.caption)
        saved->setCaption(*post.caption);
    if (post.author)
        saved->setAuthorUsername(*post.author);
    if (post.mediaUrl)
        saved->setMediaUrl(*post.mediaUrl);
    if (const auto failure = m_library->savePost(saved))
        return failure->description();
    return std::nullopt;
}

} // namespace velmo
