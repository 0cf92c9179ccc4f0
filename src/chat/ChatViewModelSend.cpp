// Sending a user turn: compose, show at once, then boot the thread lazily or
// hand the turn to its running agent service.
#include "agents/providers/AIServiceProtocol.h"
#include "chat/AttachmentCopier.h"
#include "agents/sessions/thread/BootWait.h"
#include "chat/ChatEnvironment.h"
#include "chat/ChatSessions.h"
#include "chat/ChatViewModel.h"
#include "chat/PastedImageStore.h"

#include "core/Log.h"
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

void ChatViewModel::failTurn(RoutineExecution* thread, const ChatError& error, const TurnInput& input, bool restore)
{
    setError(error);
    if (thread)
        thread->setIsProcessing(false);
    else
        m_globalIsProcessing = false;
    if (restore)
        restoreInput(input);
}

QCoro::Task<> ChatViewModel::sendMessage()
{
    co_await sendTurn(true);
}

QCoro::Task<> ChatViewModel::sendTurn(bool restoreInputOnFailure)
{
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
    m_env->noteAgentGenerating(thread->agent().id);
    const QString composed = composeText(input);
    logDebug(chat) << QStringLiteral("sendMessage() called with: %1, attachments: %2, clips: %3, audio: %4")
            .arg(composed.left(100)).arg(input.attachments.size()).arg(input.clips.size())
            .arg(flag(input.transcript.has_value()));
    clearInput();
    markTurnStarted(thread);
    const QStringList attached = keptAttachments(input.attachments);

    const bool needsTitle = !thread->customTitle()
        && std::none_of(thread->messages().cbegin(), thread->messages().cend(),
                        [](const RichMessage& m) { return m.role == MessageRole::user; });
    RichMessage sent = userMessage(input, attached, composed);
    const QString sentId = sent.id;
    thread->appendMessage(std::move(sent));
    logDebug(chat) << QStringLiteral("User message added to history instantly");
    // The message is kept from the moment it shows, whatever the turn then
    // waits for (a boot, the turn before it) and however the app ends.
    persistThread(thread);
    if (needsTitle)
        startThreadTitleGeneration(thread, composed);

    QPointer<ChatViewModel> self(this);
    QPointer<RoutineExecution> turnThread(thread);
    if (!thread->aiService()) {
        logDebug(chat) << QString::fromUtf8("🔄 LAZY BOOT needed for %1 | execId=%2 | sessionId=%3 | msgCount=%4 | isLoopMode=%5")
                .arg(thread->agent().name, thread->id().toString(QUuid::WithoutBraces),
                     thread->agent().sessionId.value_or(QStringLiteral("nil")), QString::number(thread->messageCount()),
                     flag(thread->isLoopMode()));
        // Attached files reach a booting agent too, listed after the text.
        const QString initial = attached.isEmpty() ? composed : attachmentText(composed, attached);
        const auto failure = co_await manager->bootExecution(thread, initial, currentSessionOptions());
        if (!self)
            co_return;
        if (failure) {
            const QString text = QStringLiteral("Could not boot agent: ") + *failure;
            logError(chat) << text;
            failTurn(turnThread, ChatError::sendFailed(text), input, restoreInputOnFailure);
            co_return;
        }
        logDebug(chat) << QStringLiteral("Standby agent booted with multiplexed Turn 1");
        co_return;
    }

    co_await bootEnded(turnThread);
    if (!self || !turnThread)
        co_return;
    const auto service = turnThread->aiService();
    if (!service) {
        failTurn(turnThread, ChatError::sendFailed(QStringLiteral("Agent service not available")), input,
                 restoreInputOnFailure);
        co_return;
    }
    logDebug(chat) << QStringLiteral("User message added, total messages: %1").arg(m_messages.size());
    logDebug(chat) << QStringLiteral("Calling targetService.send()...");

    // The service puts the conversation before the turn's message in front when it needs it.
    const bool filesAsPictures = service->takesImageFiles();
    const QString text = attached.isEmpty() || filesAsPictures ? composed : attachmentText(composed, attached);
    const QStringList pictures = filesAsPictures ? attached : QStringList();
    const AIServiceFailure failure = co_await service->sendTurn(text, pictures, sentId);
    if (!self)
        co_return;
    if (!failure) {
        logDebug(chat) << QStringLiteral("Message sent to AI service");
        co_return;
    }
    if (failure->kind == AIServiceError::Kind::stopped) {
        // Whoever stopped the turn (the Stop button, a reset) has shown it: one
        // notice, and the stopped text does not come back into the input.
        logDebug(chat) << QStringLiteral("The turn was stopped");
        co_return;
    }
    const ChatError error = ChatError::sendFailed(sendFailureText(*failure));
    logError(chat) << QStringLiteral("Send failed: ") + describe(*failure);
    // The failure belongs to the thread this turn went to, whichever is active now.
    failTurn(turnThread, error, input, restoreInputOnFailure);
    if (turnThread) {
        RichMessage notice = RichMessage::make(describe(error), MessageRole::assistant, std::nullopt);
        notice.status = MessageStatus::failed;
        turnThread->appendMessage(notice);
    }
}

} // namespace velmo
