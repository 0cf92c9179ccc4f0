#include "model/PendingAIQuestion.h"

namespace velmo {

QString answersTurnText(const QList<PendingAIQuestion>& questions, const QList<std::optional<QString>>& answers)
{
    QString text = QStringLiteral("Here are my answers:\n\n");
    for (qsizetype i = 0; i < questions.size(); ++i) {
        if (i < answers.size() && answers[i])
            text += QStringLiteral("**%1:** %2\n").arg(questions[i].question.header, *answers[i]);
    }
    return text;
}

} // namespace velmo
