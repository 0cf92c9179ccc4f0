#include "chat/QuestionAnswerText.h"

#include "chat/TextTrim.h"

#include <QStringList>

namespace velmo::QuestionAnswerText {

namespace {
const QString kSeparator = QStringLiteral(", ");
}

bool isSelected(const std::optional<QString>& answer, const QString& label, bool multiSelect)
{
    if (!answer)
        return false;
    if (!multiSelect)
        return *answer == label;
    for (const QString& piece : answer->split(kSeparator)) {
        if (trimSpacesAndTabs(piece) == label)
            return true;
    }
    return false;
}

QString toggled(const std::optional<QString>& answer, const QString& label)
{
    QStringList pieces = answer ? answer->split(kSeparator, Qt::SkipEmptyParts) : QStringList();
    const qsizetype at = pieces.indexOf(label);
    if (at >= 0)
        pieces.removeAt(at);
    else
        pieces.append(label);
    return pieces.join(kSeparator);
}

} // namespace velmo::QuestionAnswerText
