// Sending a user turn: compose, show at once, then boot the thread lazily or
// hand the turn to its running agent service.
#include "chat/AttachmentCopier.h"
#include "chat/ChatEnvironment.h"
#include "chat/ChatSessions.h"
#include "chat/ChatViewModel.h"
#include "chat/PastedImageStore.h"

#include "core/FileSizeText.h"
#include "core/Log.h"
#include "agents/providers/OutputLineSplitter.h"
#include "agents/sessions/thread/RoutineExecution.h"

#include <algorithm>

namespace velmo {

namespace {

const char* flag(bool value) { return value ? "true" : "false"; }

// What a failed send says after "Failed to send message: ": a service's own
// failure to send names itself so already, and is not prefixed twice.
QString sendFailureText(const AIServiceError& failure)
{
    return failure.kind == AIServiceError::Kind::failedToSend ? failure.detail : describe(failure);
}

// Why a turn of this text is refused, if it is: longer than a tool's output
// line can repeat.
std::optional<QString> tooLongTurnText(const QString& text)
{
    const qsizetype bytes = text.toUtf8().size();
    if (bytes <= OutputLineSplitter::kTurnTextCap)
        return std::nullopt;
    const SizeOverLimitText sizes = sizeOverLimitText(bytes, OutputLineSplitter::kTurnTextCap);
    return QStringLiteral("The message is %1; a message can be %2 at most.").arg(sizes.size, sizes.limit);
}

} // namespace

bool ChatViewModel::TurnInput::isEmpty() const
{
    return trimmedText.isEmpty() && attachments.isEmpty() && clips.isEmpty() && !transcript;
}

ChatViewModel::TurnInput ChatViewModel::takeInputSnapshot() const
{
    return {m_inputText, m_inputText.trimmed(), m_env->pendingAttachments(), m_pastedTextClips, m_audioTranscription};
}

QString ChatViewModel::composeText(const TurnInput& input)
{
    QString text = input.trimmedText;
    if (!input.clips.isEmpty()) {
        QStringList clipTexts;
        for (const PastedTextClip& clip : input.clips)
            clipTexts.append(clip.text);
        const QString joined = clipTexts.join(QStringLiteral("\n\n"));
        text = text.isEmpty() ? joined : joined + QStringLiteral("\n\n") + text;
    }
    if (input.transcript)
        text = text.isEmpty() ? *input.transcript : *input.transcript + QStringLiteral("\n\n") + text;
    return text;
}

void ChatViewModel::clearInput()
{
    setInputText(QString());
    if (!m_pastedTextClips.isEmpty()) {
        m_pastedTextClips.clear();
        emit pastedTextClipsChanged();
    }
    setAudioTranscription(std::nullopt);
    m_env->clearPendingAttachments();
    setError(std::nullopt);
}

// A failed turn gives its input back, unless the user has begun a new one.
void ChatViewModel::restoreInput(const TurnInput& input)
{
    if (!m_inputText.trimmed().isEmpty() || !m_pastedTextClips.isEmpty() || m_audioTranscription
        || !m_env->pendingAttachments().isEmpty())
        return;
    setInputText(input.trimmedText);
    if (!input.clips.isEmpty()) {
        m_pastedTextClips = input.clips;
        emit pastedTextClipsChanged();
    }
    setAudioTranscription(input.transcript);
    for (const QString& path : input.attachments)
        m_env->addPendingAttachment(path);
}

RichMessage ChatViewModel::userMessage(const TurnInput& input, const QStringList& attached,
                                       const QString& composed) const
{
    if (input.transcript)
        return RichMessage::makeUserMessage(composed, std::nullopt);
    if (!attached.isEmpty()) {
        QList<QUrl> urls;
        for (const QString& path : attached)
            urls.append(QUrl::fromLocalFile(path));
        return RichMessage::makeUserMessageWithImages(composed, urls, std::nullopt);
    }
    return RichMessage::userMessage(composed, std::nullopt);
}

void ChatViewModel::markTurnStarted(RoutineExecution* thread)
{
    thread->setIsProcessing(true);
    if (sessions()->currentStep(thread) != ProcessingStep::thinking())
        sessions()->setCurrentStep(thread, ProcessingStep::thinking());
}

// The thread names its attached files by copies that outlive the input's
// temporary pictures: in the project, or without one, the pictures' copies in
// the app's data and the user's own files as they are.
QStringList ChatViewModel::keptAttachments(const QStringList& files) const
{
    if (files.isEmpty())
        return files;
    if (const auto project = m_env->projectDirectory())
        return AttachmentCopier::copyAll(*project, files);
    return AttachmentCopier::keepTemporary(files, PastedImageStore::defaultFolder());
}

QString ChatViewModel::attachmentText(const QString& prompt, const QStringList& attachments) const
{
    if (!m_env->projectDirectory())
        return prompt + QStringLiteral("\n\n[Attached files:\n") + attachments.join('\n') + ']';
    QStringList lines;
    for (const QString& path : attachments)
        lines.append(QStringLiteral("- ") + path);
    return prompt + QStringLiteral("\n\n[The user has attached the following files. Use the Read tool to view them:\n")
        + lines.join('\n') + ']';
}

// The failure belongs to the thread the turn went to: shown, or kept for when
// the user comes back to it; a thread archived or deleted meanwhile took its
// message with it, and no other thread gets its text or banner.
void ChatViewModel::failTurn(RoutineExecution* thread, const ChatError& error, const TurnInput& input, bool restore)
{
    if (!thread)
        return;
    thread->setIsProcessing(false);
    if (showsThread(thread)) {
        setError(error);
        if (restore)
            restoreInput(input);
        return;
    }
    keepDraftsOf(thread);
    Draft& draft = m_drafts[thread->id()];
    draft.error = error;
    if (restore && !draft.holdsInput()) {
        draft.text = input.trimmedText;
        draft.clips = input.clips;
        draft.transcript = input.transcript;
        draft.attachments = input.attachments;
    }
}

QCoro::Task<> ChatViewModel::sendMessage()
{
    co_await sendTurn(true);
}

QCoro::Task<> ChatViewModel::sendTurn(bool restoreInputOnFailure)
{
    showActiveThread();
    const TurnInput input = takeInputSnapshot();
    if (input.isEmpty())
        co_return;
    ChatSessions* manager = sessions();
    RoutineExecution* thread = manager ? manager->activeExecution() : nullptr;
    if (!thread) {
        // Nothing could show or take the turn: the input stays where it is.
        logDebug(chat) << QStringLiteral("sendMessage: no active thread, input kept");
        co_return;
    }
    const QString composed = composeText(input);
    if (const std::optional<QString> refusal = tooLongTurnText(composed)) {
        // The tools would echo it in lines longer than the app reads: it stays in the input.
        setError(ChatError::sendFailed(*refusal));
        co_return;
    }
    m_env->noteAgentGenerating(thread->agent().id);
    logDebug(chat) << QStringLiteral("sendMessage() called with: %1, attachments: %2, clips: %3, audio: %4")
            .arg(composed.left(100)).arg(input.attachments.size()).arg(input.clips.size())
            .arg(flag(input.transcript.has_value()));
    clearInput();
    markTurnStarted(thread);
    const QStringList attached = keptAttachments(input.attachments);

    const bool needsTitle = !thread->customTitle()
        && std::none_of(thread->messages().cbegin(), thread->messages().cend(),
                        [](const RichMessage& m) { return m.role == MessageRole::user; });
    const bool boots = !thread->aiService();
    if (boots)
        logDebug(chat) << QString::fromUtf8("🔄 LAZY BOOT needed for %1 | execId=%2 | sessionId=%3 | msgCount=%4 | isLoopMode=%5")
                .arg(thread->agent().name, thread->id().toString(QUuid::WithoutBraces),
                     thread->agent().sessionId.value_or(QStringLiteral("nil")), QString::number(thread->messageCount() + 1),
                     flag(thread->isLoopMode()));
    // A tool that takes pictures gets the attached files with the text, any
    // other a list of them after it.
    ThreadTurn turn;
    turn.message = userMessage(input, attached, composed);
    turn.text = composed;
    turn.files = attached;
    if (!attached.isEmpty())
        turn.listedText = attachmentText(composed, attached);
    turn.options = currentSessionOptions();

    QPointer<ChatViewModel> self(this);
    QPointer<RoutineExecution> turnThread(thread);
    // The sessions store the message in the thread before the turn waits for
    // anything (a boot, the turn before it), and send it by naming it.
    QCoro::Task<std::optional<TurnFailure>> sending = manager->sendTurn(thread, std::move(turn));
    logDebug(chat) << QStringLiteral("User message added to history instantly");
    // The message is kept from the moment it shows, however the app ends.
    if (turnThread)
        persistThread(turnThread);
    if (needsTitle && turnThread)
        startThreadTitleGeneration(turnThread, composed);
    logDebug(chat) << QStringLiteral("Calling targetService.send()...");
    const std::optional<TurnFailure> failure = co_await std::move(sending);
    if (!self)
        co_return;
    if (!failure) {
        logDebug(chat) << (boots ? QStringLiteral("Standby agent booted with multiplexed Turn 1")
                                 : QStringLiteral("Message sent to AI service"));
        co_return;
    }
    if (failure->stage == TurnFailure::Stage::boot) {
        const QString text = QStringLiteral("Could not boot agent: ") + failure->text;
        logError(chat) << text;
        failTurn(turnThread, ChatError::sendFailed(text), input, restoreInputOnFailure);
        co_return;
    }
    if (failure->stage == TurnFailure::Stage::noService) {
        failTurn(turnThread, ChatError::sendFailed(QStringLiteral("Agent service not available")), input,
                 restoreInputOnFailure);
        co_return;
    }
    if (failure->serviceError && failure->serviceError->kind == AIServiceError::Kind::stopped) {
        // Whoever stopped the turn (the Stop button, a reset) has shown it: one
        // notice, and the stopped text does not come back into the input.
        logDebug(chat) << QStringLiteral("The turn was stopped");
        co_return;
    }
    const QString description = failure->serviceError ? sendFailureText(*failure->serviceError) : failure->text;
    const ChatError error = ChatError::sendFailed(description);
    logError(chat) << QStringLiteral("Send failed: ") + failure->text;
    // The failure belongs to the thread this turn went to, whichever is active now.
    failTurn(turnThread, error, input, restoreInputOnFailure);
    if (turnThread) {
        RichMessage notice = RichMessage::make(describe(error), MessageRole::assistant, std::nullopt);
        notice.status = MessageStatus::failed;
        turnThread->appendMessage(notice);
    }
}

} // namespace velmo
