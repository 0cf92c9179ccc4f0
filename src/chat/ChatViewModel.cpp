#include "chat/ChatViewModel.h"

#include "core/Log.h"
#include "chat/ChatEnvironment.h"
#include "chat/ChatSessions.h"
#include "chat/MessageListItem.h"
#include "chat/ToolActivity.h"
#include "agents/sessions/ThreadSaveAlert.h"
#include "core/AppNotices.h"
#include "agents/sessions/thread/RoutineExecution.h"
#include "persistence/ModelContext.h"

namespace velmo {

namespace {

const char* flag(bool value) { return value ? "true" : "false"; }

} // namespace

ChatViewModel::ChatViewModel(ChatEnvironment* environment, ModelContext* context, QObject* parent)
    : QObject(parent), m_env(environment), m_context(context)
{
    m_autoContinueTimer.setSingleShot(true);
    m_autoContinueTimer.setInterval(kAutoContinueDelayMs);
    QObject::connect(&m_autoContinueTimer, &QTimer::timeout, this, &ChatViewModel::runAutoContinue);
    // Without a renderer the caches count as warm at once.
    m_warmer = [](const QList<RichMessage>&, std::function<void()> done) {
        done();
        return std::function<void()>();
    };
    if (ThreadSaveAlert* alert = m_env ? m_env->saveAlert() : nullptr)
        QObject::connect(alert, &ThreadSaveAlert::changed, this, &ChatViewModel::saveProblemChanged);
    if (AppNotices* notices = m_env ? m_env->notices() : nullptr)
        QObject::connect(notices, &AppNotices::changed, this, &ChatViewModel::noticeChanged);
    if (m_env)
        m_env->observeVoiceState(this, [this] { tellVoiceFailure(); });
}

QString ChatViewModel::noticeText() const
{
    const AppNotices* notices = m_env ? m_env->notices() : nullptr;
    return notices ? notices->text() : QString();
}

void ChatViewModel::dismissNotice()
{
    if (AppNotices* notices = m_env ? m_env->notices() : nullptr)
        notices->dismiss();
}

// A dictation that fails (no microphone, no recogniser) says why, once per failure.
void ChatViewModel::tellVoiceFailure()
{
    const QString failure = m_env ? m_env->voiceCaptureFailure() : QString();
    if (failure == m_toldVoiceFailure)
        return;
    m_toldVoiceFailure = failure;
    if (!failure.isEmpty())
        setError(ChatError::dictationFailed(failure));
}

QString ChatViewModel::saveProblemText() const
{
    const ThreadSaveAlert* alert = m_env ? m_env->saveAlert() : nullptr;
    return alert ? alert->text() : QString();
}

QString ChatViewModel::saveProblemAction() const
{
    const ThreadSaveAlert* alert = m_env ? m_env->saveAlert() : nullptr;
    return alert ? alert->actionText() : QStringLiteral("Try Again");
}

void ChatViewModel::retrySaving()
{
    if (ThreadSaveAlert* alert = m_env ? m_env->saveAlert() : nullptr)
        alert->retry();
}

ChatViewModel::~ChatViewModel() = default;

ChatSessions* ChatViewModel::sessions() const
{
    return m_env ? m_env->sessions() : nullptr;
}

RoutineExecution* ChatViewModel::activeThread() const
{
    ChatSessions* manager = sessions();
    return manager ? manager->activeExecution() : nullptr;
}

QString ChatViewModel::errorText() const
{
    return m_error ? describe(*m_error) : QString();
}

QString ChatViewModel::activityText() const
{
    switch (m_currentStep.kind) {
    case ProcessingStep::Kind::executing: return toolActivityText(m_currentStep.tool);
    case ProcessingStep::Kind::thinking: return QStringLiteral("Thinking");
    case ProcessingStep::Kind::responding: return QStringLiteral("Responding");
    case ProcessingStep::Kind::idle: break;
    }
    return {};
}

QString ChatViewModel::activitySymbol() const
{
    switch (m_currentStep.kind) {
    case ProcessingStep::Kind::executing: return toolActivityIcon(m_currentStep.tool);
    case ProcessingStep::Kind::thinking: return QStringLiteral("brain");
    case ProcessingStep::Kind::responding: return QStringLiteral("text.bubble");
    case ProcessingStep::Kind::idle: break;
    }
    return QStringLiteral("circle");
}

QString ChatViewModel::activityDescription() const
{
    return m_currentStep.kind == ProcessingStep::Kind::executing ? m_currentStep.description : QString();
}

bool ChatViewModel::isLongRunningMode() const
{
    const RoutineExecution* thread = activeThread();
    return thread && thread->isLoopMode();
}

void ChatViewModel::setIsProcessing(bool value)
{
    if (m_isProcessing == value)
        return;
    m_isProcessing = value;
    emit isProcessingChanged();
}

void ChatViewModel::mirrorStep(const ProcessingStep& step)
{
    if (m_currentStep == step)
        return;
    m_currentStep = step;
    ++m_stepCount;
    emit currentStepChanged();
}

void ChatViewModel::mirrorQuestions(const QList<PendingAIQuestion>& questions)
{
    if (m_mirroredQuestions == questions)
        return;
    m_mirroredQuestions = questions;
    emit pendingQuestionsChanged();
}

void ChatViewModel::setError(const std::optional<ChatError>& error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorChanged();
}

void ChatViewModel::observe(RoutineExecution* thread)
{
    m_observedExecutionId = thread->id();
    m_lastSyncedGeneration = 0;
    keepDraftsOf(thread);
    emit chatModeChanged(); // loop mode belongs to the thread
    const bool warm = thread->cacheWarmingState() == RoutineExecution::CacheWarmingState::warm;
    if (m_cacheWarmed != warm) {
        m_cacheWarmed = warm;
        emit cacheWarmedChanged();
    }
    // Only the observed thread's updates reach this view model.
    QObject::disconnect(m_observedUpdates);
    m_observedUpdates = QObject::connect(thread, &RoutineExecution::updated, this, &ChatViewModel::syncWithActiveExecution,
                                         Qt::QueuedConnection);
}

bool ChatViewModel::hasOrganization() const
{
    const ChatSessions* manager = sessions();
    return manager && manager->organization().has_value();
}

void ChatViewModel::mirrorOrganization()
{
    const bool has = hasOrganization();
    if (m_hasOrganization == has)
        return;
    m_hasOrganization = has;
    emit organizationChanged();
}

void ChatViewModel::syncWithActiveExecution()
{
    mirrorOrganization();
    RoutineExecution* thread = activeThread();
    if (!thread) {
        putDraftAway();
        if (!m_messages.isEmpty()) {
            m_messages = {};
            noteMessagesChanged(0);
        }
        setIsProcessing(m_globalIsProcessing);
        mirrorStep(m_globalCurrentStep);
        mirrorQuestions({});
        return;
    }
    // A newly observed thread is copied even at generation 0, so that the
    // previous thread's messages never stay on screen.
    const bool newlyObserved = m_showsNoThread || m_observedExecutionId != thread->id();
    if (newlyObserved) {
        carryDraftTo(thread);
        observe(thread);
    }

    bool changed = false;
    // The first message whose turn files may differ: a streamed change costs its own turn.
    qsizetype changedFrom = m_messages.size();
    if (newlyObserved || thread->updateGeneration() != m_lastSyncedGeneration) {
        changedFrom = mirrorMessages(*thread, newlyObserved);
        m_lastSyncedGeneration = thread->updateGeneration();
        noteMessagesChanged(changedFrom);
        changed = true;
    }
    const bool wasProcessing = m_isProcessing;
    if (thread->isProcessing() != wasProcessing) {
        setIsProcessing(thread->isProcessing());
        // Whether the last message closes its turn depends on it.
        changedFrom = std::min(changedFrom, std::max<qsizetype>(0, m_messages.size() - 1));
        changed = true;
        if (wasProcessing) {
            logDebug(chat) << QString::fromUtf8("⏸ Processing finished for %1 | isLongRunningMode=%2 | execId=%3 | aiService=%4 | msgCount=%5")
                    .arg(thread->agent().name, flag(isLongRunningMode()), thread->id().toString(QUuid::WithoutBraces),
                         thread->aiService() ? "alive" : "nil", QString::number(thread->messageCount()));
            if (isLongRunningMode())
                scheduleAutoContinue();
        }
    }
    mirrorStep(sessions()->currentStep(thread));
    mirrorQuestions(sessions()->pendingQuestions(thread));
    if (changed)
        updateTurnFilesCache(changedFrom);
}

qsizetype ChatViewModel::mirrorMessages(const RoutineExecution& thread, bool whole)
{
    const QList<RichMessage>& all = thread.messages();
    const qsizetype start = thread.firstVisibleMessage();
    qsizetype from = 0;
    if (!whole && start == m_shownStart) {
        const qsizetype changed = thread.messageEdits().firstChangeSince(m_shownRevision);
        from = changed == MessageEdits::kUnchanged ? m_messages.size() : std::max<qsizetype>(0, changed - start);
    }
    from = std::min({from, m_messages.size(), all.size() - start});
    // Only the changed end is copied, into this list's own room (appends
    // grow it as any list grows): the thread's list stays unshared.
    if (from == 0) {
        m_messages = {};
        m_messages.reserve(all.size() - start);
    } else {
        m_messages.resize(from);
    }
    for (qsizetype i = start + from; i < all.size(); ++i)
        m_messages.append(all[i]);
    m_shownRevision = thread.messageEdits().revision();
    m_shownStart = start;
    return from;
}

void ChatViewModel::noteMessagesChanged(qsizetype from)
{
    m_messagesChangedFrom = from;
    ++m_messagesGeneration;
    emit messagesChanged();
}

void ChatViewModel::updateTurnFilesCache(qsizetype from)
{
    m_turnFiles.refresh(m_messages, m_isProcessing, from);
    m_turnFilesChangedFrom = std::max<qsizetype>(0, from - 1);
    ++m_turnFilesGeneration;
    emit turnFilesCacheChanged();
}

void ChatViewModel::warmRenderCacheIfNeeded()
{
    RoutineExecution* thread = activeThread();
    if (!thread || thread->cacheWarmingState() != RoutineExecution::CacheWarmingState::cold || thread->messages().isEmpty())
        return;
    thread->setCacheWarmingState(RoutineExecution::CacheWarmingState::warming);
    QPointer<ChatViewModel> self(this);
    QPointer<RoutineExecution> warmed(thread);
    auto cancelled = std::make_shared<bool>(false);
    auto stopRun = std::make_shared<std::function<void()>>();
    thread->setWarmingTask(TaskHandle{[cancelled, stopRun] {
        *cancelled = true;
        if (*stopRun)
            (*stopRun)();
    }});
    *stopRun = m_warmer(thread->messages(), [self, warmed, cancelled] {
        if (*cancelled) {
            logDebug(chat) << QStringLiteral("Cache warming cancelled: the thread was torn down");
            return;
        }
        if (warmed)
            warmed->setCacheWarmingState(RoutineExecution::CacheWarmingState::warm);
        if (self && !self->m_cacheWarmed) {
            self->m_cacheWarmed = true;
            emit self->cacheWarmedChanged();
        }
    });
}

void ChatViewModel::setInputText(const QString& text)
{
    if (m_inputText == text)
        return;
    m_env->noteUserInput();
    // A new command text or picker search starts the highlight at the first row.
    if (text.startsWith('/'))
        setSlashSelectedIndex(0);
    if (m_showResumeSessionPicker && m_resumeSelectedIndex != 0) {
        m_resumeSelectedIndex = 0;
        emit resumePickerChanged();
    }
    m_inputText = text;
    emit inputTextChanged();
}

void ChatViewModel::setAudioTranscription(const std::optional<QString>& text)
{
    if (m_audioTranscription == text)
        return;
    m_audioTranscription = text;
    emit audioTranscriptionChanged();
}

void ChatViewModel::addPastedTextClip(const QString& text)
{
    m_pastedTextClips.append(PastedTextClip::make(text));
    emit pastedTextClipsChanged();
}

void ChatViewModel::removePastedTextClip(const QUuid& id)
{
    if (m_pastedTextClips.removeIf([&](const PastedTextClip& clip) { return clip.id == id; }) > 0)
        emit pastedTextClipsChanged();
}

} // namespace velmo
