#pragma once
// The text of one answer to an agent's question: a single-select answer is the
// chosen label (or a typed text); a multi-select answer is the chosen labels
// joined with ", " in the order they were chosen.
#include <QString>
#include <optional>

namespace velmo::QuestionAnswerText {

bool isSelected(const std::optional<QString>& answer, const QString& label, bool multiSelect);
// The multi-select answer after a click on `label`: appended, or its first
// occurrence removed when already chosen.
QString toggled(const std::optional<QString>& answer, const QString& label);

} // namespace velmo::QuestionAnswerText
