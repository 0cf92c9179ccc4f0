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
    // The start both lists share stays as it was: its readers keep their copies of it.
    const qsizetype common = std::min(m_messages.size(), messages.size());
    qsizetype same = m_messages.constData() == messages.constData() ? common : 0;
    while (same < common && m_messages.at(same) == messages.at(same)) // read only: neither list is copied
        ++same;
    m_messages = std::move(messages);
    messagesEdited(same);
}

void RoutineExecution::appendMessage(RichMessage message)
{
    m_messages.append(std::move(message));
    messagesEdited(m_messages.size() - 1);
}

void RoutineExecution::editMessage(qsizetype index, const std::function<void(RichMessage&)>& change)
{
    if (index < 0 || index >= m_messages.size())
        return;
    change(m_messages[index]);
    messagesEdited(index);
}

void RoutineExecution::settleToolCalls()
{
    // The messages unchanged since the last settling hold no call to settle.
    const qsizetype from = m_edits->firstChangeSince(m_settledRevision);
    if (from < m_messages.size())
        if (const qsizetype first = velmo::settleToolCalls(m_messages, from); first >= 0)
            messagesEdited(first);
    m_settledRevision = m_edits->revision();
}

void RoutineExecution::messagesEdited(qsizetype first)
{
    m_edits->note(first);
    m_firstWordsTitle.reset();
    emit messagesChanged();
    emit titleChanged();
    notifyUpdate();
}

qsizetype RoutineExecution::firstVisibleMessage() const
{
    return m_isMeetingMode ? std::max<qsizetype>(0, m_messages.size() - kMeetingVisibleMessages) : 0;
}

QList<RichMessage> RoutineExecution::visibleMessages() const
{
    const qsizetype first = firstVisibleMessage();
    return first > 0 ? m_messages.mid(first) : m_messages;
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
