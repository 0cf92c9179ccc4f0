#include "sidebar/ThreadTranscript.h"

#include "core/Log.h"

#include <QClipboard>
#include <QGuiApplication>

namespace velmo {

QString threadTranscript(const RoutineExecution& thread, const QLocale& locale)
{
    const Agent& agent = thread.agent();
    QString text = QStringLiteral("# Thread: ") + thread.title() + QLatin1Char('\n');
    text += QStringLiteral("Agent: ") + agent.name + QStringLiteral(" (") + agent.departmentId + QStringLiteral(")\n");
    text += QStringLiteral("Started: ") + locale.toString(thread.startedAt().toLocalTime(), QLocale::ShortFormat)
        + QStringLiteral("\n\n---\n\n");
    for (const RichMessage& message : thread.messages()) {
        const bool fromUser = message.role == MessageRole::user;
        text += fromUser ? QStringLiteral("**USER**") : QStringLiteral("**AGENT**");
        text += QStringLiteral(":\n") + message.textContent() + QStringLiteral("\n\n");
    }
    return text;
}

void exportThread(const RoutineExecution& thread)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(threadTranscript(thread));
    }
    logDebug(chat) << QStringLiteral("Copied full thread (%1 messages)").arg(thread.messageCount());
}

} // namespace velmo
