// Booting threads, delivering turns and changing a running thread's options.
#include "agents/dispatch/PromptContext.h"
#include "agents/dispatch/PromptContextLoader.h"
#include "agents/providers/AIServiceProtocol.h"
#include "agents/sessions/AgentSessionManager.h"
#include "agents/sessions/thread/BootWait.h"
#include "core/Log.h"

#include <QTimer>

namespace velmo {

QString AgentSessionManager::contextPrompt(const Agent& agent) const
{
    return composeContextPrompt(PromptContextLoader::gather(agent, m_organization, m_projectDirectory.value_or(QString()),
                                                            m_organizationFolder, QDateTime::currentDateTime()));
}

// A resumed tool session holds the briefing already: it gets the message alone.
QString AgentSessionManager::openingTurn(const Agent& agent, const std::optional<ThreadTurn>& turn, const QString& text,
                                         bool resumed) const
{
    if (resumed && turn && !text.isEmpty())
        return text;
    if (turn && turn->opening)
        return *turn->opening;
    return composeFirstTurn(contextPrompt(agent), turn ? std::optional(text) : std::nullopt);
}

RoutineExecution* AgentSessionManager::makeThread(const Agent& agent, const std::optional<Routine>& routine, bool chainSpawned)
{
    auto* thread = newThread(agent, routine, std::nullopt);
    thread->setIsChainSpawned(chainSpawned);
    m_dispatchedThreads.insert(thread);
    return thread;
}

std::optional<QString> AgentSessionManager::resumableSession(const RoutineExecution& thread) const
{
    const auto own = m_toolSessions.constFind(&thread);
    if (own == m_toolSessions.cend() || own->id.isEmpty() || own->provider != m_environment->selectedProvider())
        return std::nullopt;
    return own->id;
}

QCoro::Task<std::optional<TurnFailure>> AgentSessionManager::sendTurn(RoutineExecution* thread, ThreadTurn turn)
{
    bool booted = false;
    const std::optional<BootFailure> failure = co_await send(thread, std::move(turn), BootPriority::manual, false, &booted);
    if (!failure)
        co_return std::nullopt;
    TurnFailure::Stage stage = TurnFailure::Stage::send;
    if (booted)
        stage = TurnFailure::Stage::boot;
    else if (failure->kind != BootFailure::Kind::sendFailed)
        stage = TurnFailure::Stage::noService;
    co_return TurnFailure{stage, describe(*failure), failure->serviceError};
}

QCoro::Task<std::optional<BootFailure>> AgentSessionManager::bootExecution(RoutineExecution* thread,
                                                                           std::optional<QString> initialMessage,
                                                                           std::optional<AISessionOptions> options)
{
    if (!initialMessage) {
        BootRequest request;
        request.options = options;
        co_return co_await boot(thread, request);
    }
    ThreadTurn turn = ThreadTurn::userText(*initialMessage);
    turn.options = options;
    co_return co_await send(thread, std::move(turn), BootPriority::manual, false);
}

QCoro::Task<std::optional<BootFailure>> AgentSessionManager::sendTask(RoutineExecution* thread, ThreadTurn turn,
                                                                      DispatchKind kind)
{
    const BootPriority priority = kind == DispatchKind::chain ? BootPriority::chain
        : kind == DispatchKind::routine                       ? BootPriority::routine
                                                              : BootPriority::redirect;
    const bool listWhenGranted = !execution(thread->id());
    co_return co_await send(thread, std::move(turn), priority, listWhenGranted);
}

QCoro::Task<std::optional<BootFailure>> AgentSessionManager::deliverTurn(RoutineExecution* thread, QString text)
{
    co_return co_await send(thread, ThreadTurn::userText(text), BootPriority::manual, false);
}

QCoro::Task<std::optional<BootFailure>> AgentSessionManager::send(QPointer<RoutineExecution> thread, ThreadTurn turn,
                                                                  BootPriority priority, bool listWhenGranted,
                                                                  bool* booted)
{
    QPointer<AgentSessionManager> self(this);
    if (!thread)
        co_return BootFailure{BootFailure::Kind::cancelled, {}};
    const QString messageId = turn.message.id;
    thread->appendMessage(turn.message);
    // The message is kept from the moment it shows, whatever the turn then
    // waits for and however the app ends; a thread not listed yet is kept
    // once it is, a task someone waits for at once (a restart tells its caller).
    if (!listWhenGranted || m_waitsThisRun.contains(thread->persistedId()))
        saveThread(thread, true);
    auto service = thread->aiService();
    if (!service) {
        if (booted)
            *booted = true;
        BootRequest request;
        request.options = turn.options;
        request.turn = std::move(turn);
        request.priority = priority;
        request.listWhenGranted = listWhenGranted;
        co_return co_await boot(thread, std::move(request));
    }
    // A thread still booting takes the turn once its process stands.
    const bool stands = co_await bootEnded(thread);
    if (!self || !stands)
        co_return BootFailure{BootFailure::Kind::cancelled, {}};
    if (thread->aiService() != service)
        co_return BootFailure{BootFailure::Kind::startFailed, QStringLiteral("the agent did not start")};
    thread->setStatus(ExecutionStatus::running);
    setProcessing(thread, true);
    setCurrentStep(thread, ProcessingStep::thinking());
    const bool takesFiles = service->takesImageFiles();
    const QStringList files = takesFiles ? turn.files : QStringList();
    const auto failure = co_await service->sendTurn(turn.sentText(takesFiles), files, messageId);
    if (!self)
        co_return BootFailure{BootFailure::Kind::cancelled, {}};
    if (thread)
        markHeldTurnsSent(thread, messageId, !failure);
    if (failure) {
        if (thread) {
            setProcessing(thread, false);
            setCurrentStep(thread, ProcessingStep::idle());
        }
        co_return BootFailure{BootFailure::Kind::sendFailed, describe(*failure), *failure};
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<BootFailure>> AgentSessionManager::boot(QPointer<RoutineExecution> thread, BootRequest request)
{
    // A manager torn down while this boot waits leaves the boot cancelled.
    QPointer<AgentSessionManager> self(this);
    if (!thread)
        co_return BootFailure{BootFailure::Kind::cancelled, {}};
    const Agent agent = thread->agent();
    if (thread->aiService()) {
        logInfo(agent) << QStringLiteral("bootExecution: %1 already has a service — skipping boot").arg(agent.name);
        co_return std::nullopt;
    }
    thread->setIsBooting(true);
    std::optional<QString> turnMessage;
    if (request.turn) {
        turnMessage = request.turn->message.id;
        thread->setPendingInitialMessage(request.turn->sentText(false));
    }

    auto service = m_environment->makeAIService(m_environment->selectedProvider());
    service->agentId = agent.id;
    service->agentName = agent.name;
    service->threadId = thread->persistedId();
    service->conversation = [guarded = QPointer<RoutineExecution>(thread)] {
        return guarded ? ThreadConversation{guarded->messages(), guarded->unloadedMessageCount()} : ThreadConversation{};
    };
    service->takeHeldTurns = [self, guarded = QPointer<RoutineExecution>(thread)](const QString& messageId) {
        return self && guarded ? self->takeHeldTurns(guarded, messageId) : QString();
    };
    thread->setAIService(service);

    const QString label = thread->routine() ? thread->routine()->name : agent.name;
    const GateDecision decision = co_await m_gate.acquireAsync(request.priority, label);
    if (!self)
        co_return BootFailure{BootFailure::Kind::cancelled, {}};
    if (!thread || thread->aiService() != service) {
        if (decision.granted())
            m_gate.release();
        co_return BootFailure{BootFailure::Kind::cancelled, {}};
    }
    if (!decision.granted()) {
        abortBoot(thread, service);
        co_return BootFailure{BootFailure::Kind::slotRefused, describe(*decision.refusal)};
    }
    thread->cancelListener(); // a stale listener must not give back the slot taken now
    thread->setHoldsProcessSlot(true);
    if (request.listWhenGranted) {
        appendExecution(thread);
        // Listed, a dispatched thread shows its task: it is kept from now on.
        if (thread->messageCount() > 0)
            saveThread(thread);
    }
    // A run is kept as it shows, archived from its start: a quit leaves it as it stood, never live.
    if (thread->routine())
        if (auto failure = storeArchived(thread))
            logError(agent) << QStringLiteral("persistence: could not store the run %1: %2")
                    .arg(thread->persistedId(), failure->description());

    AISessionOptions options = request.options.value_or(m_pendingOptions.value_or(AISessionOptions::defaults()));
    if (request.options)
        m_pendingOptions.reset();
    const std::optional<QString> resume = resumableSession(*thread);
    // Each boot learns anew whether its tool session answers.
    m_activity[thread] = ThreadActivity{.sawResult = false, .resumed = resume.has_value()};

    const auto startFailure = co_await service->start(resume, m_projectDirectory.value_or(QString()),
                                                      m_environment->isAdminMode(), options);
    if (!self || !thread || thread->aiService() != service)
        co_return BootFailure{BootFailure::Kind::cancelled, {}};
    if (startFailure) {
        abortBoot(thread, service);
        co_return BootFailure{BootFailure::Kind::startFailed, describe(*startFailure)};
    }
    listen(thread, service);

    const bool takesFiles = service->takesImageFiles();
    QStringList files;
    QString text;
    if (request.turn) {
        text = request.turn->sentText(takesFiles);
        if (takesFiles)
            files = request.turn->files;
    }
    const QString firstTurn = openingTurn(agent, request.turn, text, resume.has_value());
    thread->setStatus(ExecutionStatus::running);
    setProcessing(thread, true);
    setCurrentStep(thread, ProcessingStep::thinking());
    const auto sendFailure = co_await service->sendTurn(firstTurn, files, turnMessage);
    if (!self || !thread)
        co_return std::nullopt;
    if (turnMessage)
        markHeldTurnsSent(thread, *turnMessage, !sendFailure);
    if (sendFailure && thread->aiService() == service) {
        abortBoot(thread, service);
        co_return BootFailure{BootFailure::Kind::sendFailed, describe(*sendFailure)};
    }
    thread->setPendingInitialMessage(std::nullopt);
    co_return std::nullopt;
}

void AgentSessionManager::abortBoot(RoutineExecution* thread, const std::shared_ptr<AIServiceProtocol>& service)
{
    releaseSlot(thread);
    thread->cancelListener();
    thread->setAIService(nullptr);
    service->stop();
    thread->setIsBooting(false);
    setProcessing(thread, false);
    setCurrentStep(thread, ProcessingStep::idle());
}

void AgentSessionManager::listen(RoutineExecution* thread, const std::shared_ptr<AIServiceProtocol>& service)
{
    auto stream = service->messageStream();
    QPointer<RoutineExecution> guarded(thread);
    QPointer<AgentSessionManager> self(this);
    auto cancelled = std::make_shared<bool>(false);
    auto connections = std::make_shared<QList<QMetaObject::Connection>>();
    // However the listener ends (its stream ends, a stop, a restart or a
    // teardown cancels it), the thread's process slot goes back, once.
    auto stopListening = [self, guarded, cancelled, connections] {
        *cancelled = true;
        for (const auto& connection : std::as_const(*connections))
            QObject::disconnect(connection);
        connections->clear();
        if (self && guarded)
            self->releaseSlot(guarded);
    };
    // Messages are handled on a later turn of the event loop, never inside the
    // service's own output handling, so a handler may stop the service.
    auto drain = [this, guarded, stream, cancelled] {
        while (!*cancelled && guarded) {
            auto message = stream->takeNext();
            if (!message)
                break;
            handleMessage(guarded, *message);
            // A run is kept as it shows.
            if (guarded && guarded->routine())
                saveThread(guarded);
        }
    };
    auto finish = [this, guarded, drain, cancelled, stopListening] {
        drain();
        if (*cancelled)
            return;
        stopListening();
        if (guarded)
            handleStreamEnd(guarded);
    };
    connections->append(connect(stream.get(), &AIMessageStream::messageAvailable, this, drain, Qt::QueuedConnection));
    connections->append(connect(stream.get(), &AIMessageStream::finished, this, finish, Qt::QueuedConnection));
    thread->setListenerTask(TaskHandle{stopListening});
    if (stream->hasPending() || stream->isFinished())
        QTimer::singleShot(0, this, stream->isFinished() ? std::function<void()>(finish) : std::function<void()>(drain));
}

QCoro::Task<std::optional<AIServiceError>> AgentSessionManager::applySessionOptions(AISessionOptions options)
{
    QPointer<RoutineExecution> thread = activeExecution();
    std::shared_ptr<AIServiceProtocol> service;
    if (thread)
        service = thread->aiService();
    if (!service || !service->currentSessionId()) {
        m_pendingOptions = options;
        co_return std::nullopt;
    }
    if (thread->isProcessing()) {
        m_pendingOptions = options;
        logInfo(agent) << QStringLiteral("Agent is processing — deferring options restart");
        co_return std::nullopt;
    }
    if (service->currentOptions() == options) {
        logInfo(agent) << QStringLiteral("Options unchanged, skipping restart");
        co_return std::nullopt;
    }
    m_pendingOptions.reset();
    thread->cancelListener();
    QPointer<AgentSessionManager> self(this);
    const auto failure = co_await service->restart(options);
    if (!self)
        co_return std::nullopt;
    if (failure)
        co_return failure;
    if (thread && thread->aiService() == service)
        listen(thread, service);
    co_return std::nullopt;
}

void AgentSessionManager::applyPendingOptions(RoutineExecution* thread)
{
    if (!m_pendingOptions || thread != activeExecution())
        return;
    restartWithPendingOptions(*m_pendingOptions);
}

// Nobody awaits the deferred restart, so its failure is logged here.
QCoro::Task<> AgentSessionManager::restartWithPendingOptions(AISessionOptions options)
{
    QPointer<AgentSessionManager> self(this);
    const std::optional<AIServiceError> failure = co_await applySessionOptions(options);
    if (self && failure)
        logError(agent) << QStringLiteral("Could not restart with the new options: ") + describe(*failure);
}

} // namespace velmo
