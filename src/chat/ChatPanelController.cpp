#include "chat/ChatPanelController.h"

#include <algorithm>

#include "chat/ChatEnvironment.h"
#include "chat/ChatSessions.h"
#include "chat/ChatViewModel.h"
#include "agents/sessions/thread/RoutineExecution.h"
#include "core/Log.h"
#include "core/NotificationHub.h"

#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

namespace velmo {

namespace {

bool shiftHeld(int modifiers) { return (modifiers & Qt::ShiftModifier) != 0; }

} // namespace

ChatPanelController::ChatPanelController(QObject* parent) : QObject(parent)
{
    m_clipboard = [] { return QGuiApplication::clipboard() ? QGuiApplication::clipboard()->mimeData() : nullptr; };
    m_images.removeExpired();
    connectNotifications();
    connectAgentBrowser();
}

ChatPanelController::~ChatPanelController() = default;

void ChatPanelController::setChat(ChatViewModel* chat)
{
    if (m_chat == chat)
        return;
    for (const auto& connection : std::as_const(m_chatConnections))
        disconnect(connection);
    m_chatConnections.clear();
    m_chat = chat;
    if (chat) {
        for (auto changed : {&ChatViewModel::inputTextChanged, &ChatViewModel::resumePickerChanged,
                             &ChatViewModel::pastedTextClipsChanged, &ChatViewModel::audioTranscriptionChanged,
                             &ChatViewModel::chatModeChanged, &ChatViewModel::isProcessingChanged,
                             &ChatViewModel::currentStepChanged, &ChatViewModel::pendingQuestionsChanged,
                             &ChatViewModel::messagesChanged, &ChatViewModel::panelStateChanged})
            m_chatConnections.append(connect(chat, changed, this, &ChatPanelController::refresh));
        if (ChatEnvironment* env = chat->environment())
            env->observeVoiceState(this, [this] { refresh(); });
        followProvider();
    }
    refresh();
    followUpdateGate();
    emit chatChanged();
}

// The provider shown when the chat arrives changes nothing; a later switch is
// only logged: no agent starts until the user sends.
void ChatPanelController::followProvider()
{
    ChatEnvironment* env = m_chat ? m_chat->environment() : nullptr;
    if (!env)
        return;
    m_shownProvider = env->selectedProvider();
    if (env == m_providerFollowed)
        return;
    m_providerFollowed = env;
    env->observeProvider(this, [this] { providerChanged(); });
}

void ChatPanelController::providerChanged()
{
    ChatEnvironment* env = m_chat ? m_chat->environment() : nullptr;
    if (!env || env->selectedProvider() == m_shownProvider)
        return;
    const AIProvider now = env->selectedProvider();
    logDebug(chat) << QStringLiteral("panel: Provider changed from %1 to %2").arg(displayName(m_shownProvider), displayName(now));
    m_shownProvider = now;
    QTimer::singleShot(0, this, [] { logDebug(chat) << QStringLiteral("connect() ignored - waiting for user interaction"); });
}

void ChatPanelController::setClipboard(std::function<const QMimeData*()> clipboard)
{
    m_clipboard = std::move(clipboard);
}

void ChatPanelController::setImageFolder(const QString& folder)
{
    m_images = PastedImageStore(folder);
}

RoutineExecution* ChatPanelController::activeThread() const
{
    ChatEnvironment* env = m_chat ? m_chat->environment() : nullptr;
    ChatSessions* sessions = env ? env->sessions() : nullptr;
    return sessions ? sessions->activeExecution() : nullptr;
}

void ChatPanelController::refresh()
{
    RoutineExecution* thread = activeThread();
    if (thread != m_observedThread) {
        for (const auto& connection : std::as_const(m_threadConnections))
            disconnect(connection);
        m_threadConnections.clear();
        m_observedThread = thread;
        if (thread) {
            m_threadConnections.append(connect(thread, &RoutineExecution::meetingListenChanged, this, &ChatPanelController::refresh));
            m_threadConnections.append(connect(thread, &RoutineExecution::isMeetingModeChanged, this, &ChatPanelController::refresh));
            m_threadConnections.append(connect(thread, &RoutineExecution::isProcessingChanged, this, &ChatPanelController::refresh));
            threadShown();
        }
    }
    if (!m_chat) {
        m_slashRows.setRows({});
        m_resumeRows.setRows({});
        m_chips.setChips({});
        emit stateChanged();
        return;
    }
    m_slashRows.setRows(m_chat->showsSlashCommandPopover() ? PopoverRowModel::slashRows(m_chat->filteredSlashCommands())
                                                           : QList<PopoverRow>());
    m_resumeRows.setRows(m_chat->showResumeSessionPicker()
                             ? PopoverRowModel::resumeRows(m_chat->filteredResumeSessions(), QDateTime::currentDateTime())
                             : QList<PopoverRow>());
    QList<InputChip> chips;
    if (ChatEnvironment* env = m_chat->environment()) {
        for (const QString& path : env->pendingAttachments())
            chips.append({path, QStringLiteral("file"), QFileInfo(path).fileName()});
    }
    for (const PastedTextClip& clip : m_chat->pastedTextClips())
        chips.append({clip.id.toString(QUuid::WithoutBraces), QStringLiteral("clip"), clip.label()});
    if (m_chat->audioTranscription())
        chips.append({QStringLiteral("voice"), QStringLiteral("voice"), QStringLiteral("Voice message")});
    m_chips.setChips(chips);
    emit stateChanged();
}

// A thread the user selected (in the sidebar, the overview or here) is
// pre-rendered and takes the typing at once.
void ChatPanelController::threadShown()
{
    if (!m_chat)
        return;
    m_chat->warmRenderCacheIfNeeded();
    // Asked once the mirror has the new thread's questions too: cards keep the focus.
    QTimer::singleShot(0, this, [this] {
        if (m_chat && !hasPendingQuestions())
            emit inputFocusRequested();
    });
}

// ---- derived values ----

QString ChatPanelController::placeholderText() const
{
    switch (m_chat ? m_chat->chatMode() : ChatMode::default_) {
    case ChatMode::plan: return QString::fromUtf8("Plan mode — describe what to plan...");
    case ChatMode::longRunning: return QString::fromUtf8("Loop mode — agent auto-continues...");
    case ChatMode::default_: break;
    }
    return QStringLiteral("Type a message...");
}

QString ChatPanelController::modeBadgeText() const
{
    switch (m_chat ? m_chat->chatMode() : ChatMode::default_) {
    case ChatMode::plan: return QStringLiteral("PLAN");
    case ChatMode::longRunning: return QStringLiteral("LOOP");
    case ChatMode::default_: break;
    }
    return {};
}

bool ChatPanelController::modeBadgeIsLoop() const
{
    return m_chat && m_chat->chatMode() == ChatMode::longRunning;
}

QString ChatPanelController::modelBadgeText() const
{
    ChatEnvironment* env = m_chat ? m_chat->environment() : nullptr;
    const std::optional<AIModel> model = env ? env->selectedModel() : std::nullopt;
    return model ? rawValue(*model).toUpper() : QString();
}

bool ChatPanelController::canSend() const
{
    if (!m_chat)
        return false;
    ChatEnvironment* env = m_chat->environment();
    return !m_chat->inputText().isEmpty() || (env && !env->pendingAttachments().isEmpty())
           || !m_chat->pastedTextClips().isEmpty() || m_chat->audioTranscription().has_value();
}

bool ChatPanelController::showsInputSection() const
{
    ChatEnvironment* env = m_chat ? m_chat->environment() : nullptr;
    ChatSessions* sessions = env ? env->sessions() : nullptr;
    if (!sessions)
        return false;
    return sessions->activeExecution() != nullptr || (sessions->activeAgent() && m_chat->messageCount() > 0);
}

bool ChatPanelController::showsStatusRow() const
{
    return m_chat && m_chat->isProcessing() && m_chat->currentStep() != ProcessingStep::idle();
}

bool ChatPanelController::hasPendingQuestions() const
{
    return m_chat && !m_chat->pendingQuestions().isEmpty();
}

bool ChatPanelController::showsSlashPopover() const
{
    return m_chat && m_chat->showsSlashCommandPopover() && m_slashRows.count() > 0;
}

bool ChatPanelController::isVoiceCaptureActive() const
{
    ChatEnvironment* env = m_chat ? m_chat->environment() : nullptr;
    return env && env->isVoiceCaptureActive();
}

void ChatPanelController::setIsDropTargeted(bool targeted)
{
    if (m_isDropTargeted == targeted)
        return;
    m_isDropTargeted = targeted;
    if (targeted)
        m_dropNotice.clear();
    emit dropTargetedChanged();
}

// ---- keys and submitting ----

bool ChatPanelController::handleInputKey(int key, int modifiers)
{
    if (!m_chat)
        return false;
    const bool picker = m_chat->showResumeSessionPicker();
    const bool slash = m_chat->showsSlashCommandPopover();
    switch (key) {
    case Qt::Key_Up:
        if (picker)
            m_chat->resumeNavigateUp();
        else if (slash)
            m_chat->slashNavigateUp();
        return picker || slash;
    case Qt::Key_Down:
        if (picker)
            m_chat->resumeNavigateDown();
        else if (slash)
            m_chat->slashNavigateDown();
        return picker || slash;
    case Qt::Key_Escape:
        if (picker)
            m_chat->dismissResumePicker();
        else if (slash)
            m_chat->setInputText(QString());
        return picker || slash;
    case Qt::Key_Tab:
        // Tab leaves the field for the next control, as a single-line field's
        // does; Shift+Tab (also as Key_Tab with Shift) cycles the mode.
        if (!shiftHeld(modifiers) && !(modifiers & Qt::ControlModifier)) {
            emit focusNextRequested();
            return true;
        }
        return handlePanelKey(key, modifiers);
    case Qt::Key_Backtab:
        return handlePanelKey(key, modifiers);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (shiftHeld(modifiers)) {
            // The line feed goes at the end, wherever the caret is.
            m_chat->setInputText(m_chat->inputText() + '\n');
            return true;
        }
        submit();
        return true;
    default: return false;
    }
}

bool ChatPanelController::handlePanelKey(int key, int modifiers)
{
    if (!m_chat)
        return false;
    if (key == Qt::Key_Escape) {
        if (!m_chat->isProcessing())
            return false;
        m_chat->stopAgent();
        return true;
    }
    if (key == Qt::Key_Backtab || (key == Qt::Key_Tab && shiftHeld(modifiers))) {
        cycleMode();
        return true;
    }
    return false;
}

void ChatPanelController::focusStep()
{
    if (!hasPendingQuestions())
        emit inputFocusRequested();
}

void ChatPanelController::submit()
{
    QCoro::connect(submitTask(), this, [] {});
}

QCoro::Task<> ChatPanelController::submitTask()
{
    QPointer<ChatPanelController> self(this);
    QPointer<ChatViewModel> chat = m_chat;
    if (!chat)
        co_return;
    if (chat->showResumeSessionPicker()) {
        const auto sessions = chat->filteredResumeSessions();
        const int index = chat->resumeSelectedIndex();
        if (index >= 0 && index < sessions.size()) {
            if (ChatSessions* manager = chat->environment() ? chat->environment()->sessions() : nullptr)
                manager->restoreArchivedSession(sessions[index]);
            chat->dismissResumePicker();
        }
    } else if (chat->showsSlashCommandPopover() && !chat->filteredSlashCommands().isEmpty()) {
        co_await chat->confirmSlashSelection();
    } else {
        co_await chat->sendMessage();
    }
    if (!self)
        co_return;
    refresh();
    focusStep();
    emit submitFinished();
}

void ChatPanelController::sendFromButton()
{
    QPointer<ChatPanelController> self(this);
    QPointer<ChatViewModel> chat = m_chat;
    if (!chat)
        return;
    QCoro::connect(chat->sendMessage(), this, [self] {
        if (!self)
            return;
        self->refresh();
        self->focusStep();
        emit self->submitFinished();
    });
}

void ChatPanelController::stop()
{
    if (m_chat)
        m_chat->stopAgent();
}

void ChatPanelController::cycleMode()
{
    if (m_chat)
        m_chat->cycleChatMode();
    emit inputFocusRequested();
}

void ChatPanelController::cycleModel()
{
    ChatEnvironment* env = m_chat ? m_chat->environment() : nullptr;
    if (!env)
        return;
    const std::optional<AIModel> model = env->selectedModel();
    if (!model)
        return;
    std::optional<AIModel> next;
    if (*model == AIModel::opus)
        next = AIModel::sonnet;
    else if (*model == AIModel::sonnet)
        next = AIModel::haiku;
    m_chat->setModel(next);
    refresh();
}

void ChatPanelController::chooseSlashCommand(int row)
{
    QPointer<ChatPanelController> self(this);
    const QList<SlashCommand> commands = m_chat ? m_chat->filteredSlashCommands() : QList<SlashCommand>();
    if (row < 0 || row >= commands.size())
        return;
    QCoro::connect(m_chat->executeSlashCommand(commands[row]), this, [self] {
        if (!self)
            return;
        self->refresh();
        emit self->inputFocusRequested();
        emit self->submitFinished();
    });
}

void ChatPanelController::chooseResumeSession(int row)
{
    const auto sessions = m_chat ? m_chat->filteredResumeSessions() : QList<std::shared_ptr<PersistedSession>>();
    if (row < 0 || row >= sessions.size())
        return;
    if (ChatSessions* manager = m_chat->environment() ? m_chat->environment()->sessions() : nullptr)
        manager->restoreArchivedSession(sessions[row]);
    m_chat->dismissResumePicker();
    emit inputFocusRequested();
}

void ChatPanelController::removeChip(int row)
{
    if (!m_chat || row < 0 || row >= m_chips.count())
        return;
    const InputChip chip = m_chips.rows()[row];
    if (chip.kind == QLatin1String("file")) {
        if (ChatEnvironment* env = m_chat->environment())
            env->removePendingAttachment(chip.key);
    } else if (chip.kind == QLatin1String("clip")) {
        m_chat->removePastedTextClip(QUuid::fromString(chip.key));
    } else {
        m_chat->setAudioTranscription(std::nullopt);
    }
    refresh();
}

void ChatPanelController::cancelVoiceCapture()
{
    if (ChatEnvironment* env = m_chat ? m_chat->environment() : nullptr)
        env->cancelVoiceCapture();
}

// ---- paste and drop ----

void ChatPanelController::handleInputTextChange(const QString& text)
{
    if (!m_chat)
        return;
    const QString old = m_chat->inputText();
    if (text == old)
        return;
    const ChatPasteHandler handler(m_clipboard, &m_images);
    const ChatPasteHandler::Outcome outcome = handler.divertTextChange(old, text, m_pasting);
    if (outcome.action == ChatPasteHandler::Action::keep) {
        m_chat->setInputText(text);
        return;
    }
    applyOutcome(outcome);
    restoreField(old);
}

bool ChatPanelController::handlePasteKey()
{
    if (!m_chat)
        return false;
    const ChatPasteHandler handler(m_clipboard, &m_images);
    const ChatPasteHandler::Outcome outcome = handler.divertPasteKey();
    if (outcome.action == ChatPasteHandler::Action::keep) {
        // The field pastes at once, before the event loop turns again.
        m_pasting = true;
        QTimer::singleShot(0, this, [this] { m_pasting = false; });
        return false;
    }
    applyOutcome(outcome);
    return true;
}

void ChatPanelController::restoreField(const QString& old)
{
    // After the field's own update has finished, it shows the old text again.
    QPointer<ChatPanelController> self(this);
    QTimer::singleShot(0, this, [self, old] {
        if (self)
            emit self->fieldTextRestored(old);
    });
}

void ChatPanelController::applyOutcome(const ChatPasteHandler::Outcome& outcome)
{
    if (outcome.action == ChatPasteHandler::Action::clip)
        m_chat->addPastedTextClip(outcome.payload);
    else if (outcome.action == ChatPasteHandler::Action::attach)
        attach(outcome.payload);
}

// A file already attached stays one chip: attaching it again changes nothing.
void ChatPanelController::attach(const QString& path)
{
    ChatEnvironment* env = m_chat ? m_chat->environment() : nullptr;
    if (env && !env->pendingAttachments().contains(path))
        env->addPendingAttachment(path);
    refresh();
}

void ChatPanelController::handleDrop(const QMimeData& data)
{
    setIsDropTargeted(false);
    if (!m_chat)
        return;
    const ChatPasteHandler handler(m_clipboard, &m_images);
    const QStringList paths = handler.attachmentsFromDrop(data);
    const QList<QUrl> urls = data.urls();
    const bool leftOutAddress = std::any_of(urls.cbegin(), urls.cend(), [](const QUrl& url) { return !url.isLocalFile(); });
    m_dropNotice = leftOutAddress ? leftOutAddressText() : paths.isEmpty() ? nothingDroppedText() : QString();
    emit dropTargetedChanged();
    for (const QString& path : paths)
        attach(path);
}

void ChatPanelController::handleDropped(const QList<QUrl>& urls, const QVariantMap& imageData)
{
    QMimeData data;
    if (!urls.isEmpty())
        data.setUrls(urls);
    for (auto it = imageData.cbegin(); it != imageData.cend(); ++it)
        data.setData(it.key(), it.value().toByteArray());
    handleDrop(data);
}

// ---- questions ----

void ChatPanelController::submitAnswers(const QVariantList& answers)
{
    if (!m_chat)
        return;
    QList<std::optional<QString>> texts;
    for (const QVariant& answer : answers)
        texts.append(answer.isValid() && !answer.isNull() ? std::optional<QString>(answer.toString()) : std::nullopt);
    QPointer<ChatPanelController> self(this);
    QCoro::connect(m_chat->answerQuestionsInOrder(std::move(texts)), this, [self] {
        if (self)
            self->refresh();
    });
}

void ChatPanelController::dismissQuestions()
{
    if (m_chat)
        m_chat->dismissQuestions();
}

// ---- MCP conflict ----

bool ChatPanelController::showsMCPConflictAlert() const
{
    ChatEnvironment* env = m_chat ? m_chat->environment() : nullptr;
    return env && env->showMCPConflictAlert();
}

QString ChatPanelController::mcpConflictText(const QString& gitRoot, const QStringList& servers)
{
    const QString folder = QDir(gitRoot).dirName();
    if (servers.isEmpty())
        return QStringLiteral("A project .mcp.json was found at ") + folder
               + QStringLiteral(" with a stale Velmo entry. How would you like to fix it?");
    return QStringLiteral("A project .mcp.json was found at ") + folder + QStringLiteral(" with other MCP servers (")
           + servers.join(QStringLiteral(", "))
           + QStringLiteral("). Velmo's tools are currently unavailable because this file overrides the global config."
                            "\n\nHow would you like to resolve this?");
}

QString ChatPanelController::mcpConflictMessage() const
{
    ChatEnvironment* env = m_chat ? m_chat->environment() : nullptr;
    const std::optional<MCPConflictNotice> conflict = env ? env->mcpConflict() : std::nullopt;
    return conflict ? mcpConflictText(conflict->gitRoot, conflict->existingServers) : QString();
}

void ChatPanelController::resolveMCPConflict(bool useVelmoOnly)
{
    ChatEnvironment* env = m_chat ? m_chat->environment() : nullptr;
    if (!env)
        return;
    env->setShowMCPConflictAlert(false);
    env->resolveMCPConflict(useVelmoOnly);
    refresh();
}

// ---- app-wide requests ----

void ChatPanelController::connectNotifications()
{
    NotificationHub& hub = NotificationHub::shared();
    connect(&hub, &NotificationHub::panelsDidShow, this, [this] {
        QTimer::singleShot(50, this, [this] {
            if (m_chat && !hasPendingQuestions())
                emit inputFocusRequested();
        });
    });
    connect(&hub, &NotificationHub::focusChatInputRequested, this, [this] {
        if (m_chat && !hasPendingQuestions())
            emit inputFocusRequested();
    });
    connect(&hub, &NotificationHub::cycleChatModeRequested, this, &ChatPanelController::cycleMode);
    connect(&hub, &NotificationHub::quoteMessageRequested, this, &ChatPanelController::quote);
    connect(&hub, &NotificationHub::pushToTalkTranscriptionReady, this, &ChatPanelController::takeTranscript);
}

void ChatPanelController::quote(const QString& text)
{
    if (m_chat)
        m_chat->setInputText(QStringLiteral("> ") + text + QStringLiteral("\n\n"));
    emit inputFocusRequested();
}

void ChatPanelController::takeTranscript(const QString& text)
{
    if (!m_chat)
        return;
    m_chat->setAudioTranscription(text);
    emit inputFocusRequested();
}

} // namespace velmo
