// The thread's messages, agent service and current activity.
#include "agents/sessions/thread/RoutineExecution.h"

#include "agents/providers/AIServiceProtocol.h"

namespace velmo {

void RoutineExecution::setAIService(std::shared_ptr<AIServiceProtocol> service)
{
    if (m_aiService == service)
        return;
    m_aiService = std::move(service);
    emit aiServiceChanged();
}

void RoutineExecution::setMessages(QList<RichMessage> messages)
{
    m_messages = std::move(messages);
    messagesEdited();
}

void RoutineExecution::appendMessage(RichMessage message)
{
    m_messages.append(std::move(message));
    messagesEdited();
}

void RoutineExecution::mutateMessages(const std::function<void(QList<RichMessage>&)>& change)
{
    change(m_messages);
    messagesEdited();
}

void RoutineExecution::settleToolCalls()
{
    if (velmo::settleToolCalls(m_messages))
        messagesEdited();
}

void RoutineExecution::messagesEdited()
{
    m_firstWordsTitle.reset();
    emit messagesChanged();
    emit titleChanged();
    notifyUpdate();
}

QList<RichMessage> RoutineExecution::visibleMessages() const
{
    if (m_isMeetingMode && m_messages.size() > kMeetingVisibleMessages)
        return m_messages.mid(m_messages.size() - kMeetingVisibleMessages);
    return m_messages;
}

void RoutineExecution::setCurrentStep(const ProcessingStep& step)
{
    if (m_currentStep == step)
        return;
    m_currentStep = step;
    emit currentStepChanged();
}

void RoutineExecution::resetCurrentStep()
{
    setCurrentStep(ProcessingStep::idle());
}

void RoutineExecution::setPendingQuestions(const QList<PendingAIQuestion>& questions)
{
    if (m_pendingQuestions == questions)
        return;
    m_pendingQuestions = questions;
    emit pendingQuestionsChanged();
}

void RoutineExecution::dropAIService()
{
    setAIService(nullptr);
}

std::optional<RoutineExecution::FirstWords> RoutineExecution::firstUserWords() const
{
    // Far more than a title's 40 characters, also after its line breaks fold.
    constexpr qsizetype kLimit = 1024;
    for (const RichMessage& message : m_messages) {
        if (message.role != MessageRole::user)
            continue;
        FirstWords words;
        for (const MessageContent& block : message.content) {
            const auto* content = block.as<TextContent>();
            if (!content)
                continue;
            QStringView text(content->text);
            if (words.text.isEmpty()) {
                qsizetype start = 0;
                while (start < text.size() && text.at(start).isSpace())
                    ++start;
                text = text.mid(start);
            }
            const qsizetype room = kLimit - words.text.size();
            if (text.size() > room) {
                qsizetype end = room;
                if (end > 0 && text.at(end - 1).isHighSurrogate())
                    --end;
                words.text += text.left(end);
                words.cut = true;
                break;
            }
            words.text += text;
        }
        if (!words.text.isEmpty())
            return words;
    }
    return std::nullopt;
}

} // namespace velmo
