#include "chat/QuestionPager.h"

#include "chat/QuestionAnswerText.h"

namespace velmo {

namespace {

QuestionPager::Question questionFrom(const QVariantMap& pending)
{
    const QVariantMap map = pending.value(QStringLiteral("question")).toMap();
    QuestionPager::Question question;
    question.header = map.value(QStringLiteral("header")).toString();
    question.text = map.value(QStringLiteral("question")).toString();
    question.multiSelect = map.value(QStringLiteral("multiSelect")).toBool();
    for (const QVariant& item : map.value(QStringLiteral("options")).toList()) {
        const QVariantMap option = item.toMap();
        question.options.append({option.value(QStringLiteral("id")).toString(), option.value(QStringLiteral("label")).toString(),
                                 option.value(QStringLiteral("description")).toString()});
    }
    return question;
}

} // namespace

QuestionPager::QuestionPager(QObject* parent) : QAbstractListModel(parent) {}

int QuestionPager::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !hasCurrent() ? 0 : int(current().options.size());
}

QVariant QuestionPager::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Option& option = current().options[index.row()];
    switch (role) {
    case LabelRole: return option.label;
    case DescriptionRole: return option.description;
    case SelectedRole: return QuestionAnswerText::isSelected(currentAnswer(), option.label, current().multiSelect);
    case FocusedRole: return index.row() == m_focusedIndex;
    default: return {};
    }
}

QHash<int, QByteArray> QuestionPager::roleNames() const
{
    return {{LabelRole, "label"}, {DescriptionRole, "description"}, {SelectedRole, "isSelected"}, {FocusedRole, "isFocused"}};
}

void QuestionPager::setQuestions(const QVariantList& questions)
{
    if (m_questionList == questions)
        return;
    beginResetModel();
    m_questionList = questions;
    m_questions.clear();
    for (const QVariant& item : questions)
        m_questions.append(questionFrom(item.toMap()));
    // A new set of questions starts over: no answers, first card.
    m_answers = QList<std::optional<QString>>(m_questions.size());
    m_index = 0;
    m_focusedIndex = 0;
    m_showCustomInput = false;
    m_customInput.clear();
    endResetModel();
    emit questionsChanged();
    emit currentChanged();
    emit answersChanged();
    emit cardChanged();
}

bool QuestionPager::canGoNext() const
{
    return currentAnswer().has_value();
}

bool QuestionPager::allQuestionsAnswered() const
{
    for (const std::optional<QString>& answer : m_answers) {
        if (!answer || answer->isEmpty())
            return false;
    }
    return true;
}

void QuestionPager::setAnswer(const std::optional<QString>& answer)
{
    if (!hasCurrent() || m_answers[m_index] == answer)
        return;
    m_answers[m_index] = answer;
    refreshRows();
    emit answersChanged();
}

void QuestionPager::refreshRows()
{
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1), {SelectedRole, FocusedRole});
}

void QuestionPager::setIndex(int index)
{
    if (m_index == index)
        return;
    // Every card starts with its first row highlighted and the field closed.
    beginResetModel();
    m_index = index;
    m_focusedIndex = 0;
    m_showCustomInput = false;
    m_customInput.clear();
    endResetModel();
    emit currentChanged();
    emit answersChanged();
    emit cardChanged();
}

void QuestionPager::setFocusedIndex(int index)
{
    if (m_focusedIndex == index)
        return;
    m_focusedIndex = index;
    refreshRows();
    emit cardChanged();
}

void QuestionPager::setCustomInput(const QString& text)
{
    if (m_customInput == text)
        return;
    const QString before = m_customInput;
    m_customInput = text;
    emit cardChanged();
    if (!hasCurrent() || current().multiSelect)
        return;
    if (!text.isEmpty())
        setAnswer(text);
    else if (currentAnswer() == before)
        setAnswer(std::nullopt); // an emptied field leaves no answer behind
}

void QuestionPager::selectOption(int row)
{
    if (!hasCurrent() || row < 0 || row >= current().options.size())
        return;
    setFocusedIndex(row);
    const QString& label = current().options[row].label;
    if (current().multiSelect) {
        setAnswer(QuestionAnswerText::toggled(currentAnswer(), label));
        return;
    }
    m_showCustomInput = false;
    m_customInput.clear();
    emit cardChanged();
    setAnswer(label);
}

void QuestionPager::toggleOther()
{
    if (!hasCurrent())
        return;
    setFocusedIndex(int(current().options.size()));
    m_showCustomInput = !m_showCustomInput;
    emit cardChanged();
}

void QuestionPager::submitCustomAnswer()
{
    if (m_customInput.isEmpty())
        return;
    setAnswer(m_customInput);
    advanceOrSubmit();
}

void QuestionPager::next()
{
    if (canGoNext() && m_index < questionCount() - 1)
        setIndex(m_index + 1);
}

void QuestionPager::back()
{
    if (m_index > 0)
        setIndex(m_index - 1);
}

void QuestionPager::submitAll()
{
    if (allQuestionsAnswered())
        emit submitted(answerList());
}

void QuestionPager::advanceOrSubmit()
{
    if (m_index < questionCount() - 1)
        setIndex(m_index + 1);
    else
        submitAll();
}

void QuestionPager::escape()
{
    if (m_index <= 0)
        emit dismissed();
    else
        setIndex(m_index - 1);
}

void QuestionPager::activateFocused()
{
    if (otherFocused())
        toggleOther();
    else
        selectOption(m_focusedIndex);
}

bool QuestionPager::handleKey(int key, bool inCustomField)
{
    if (!hasCurrent())
        return key == Qt::Key_Escape ? (escape(), true) : false;
    const int other = int(current().options.size());
    switch (key) {
    case Qt::Key_Down: setFocusedIndex(qMin(m_focusedIndex + 1, other)); return true;
    case Qt::Key_Up: setFocusedIndex(qMax(m_focusedIndex - 1, 0)); return true;
    case Qt::Key_Tab:
        if (m_focusedIndex >= other)
            return false;
        setFocusedIndex(m_focusedIndex + 1);
        return true;
    case Qt::Key_Space:
        if (inCustomField)
            return false;
        activateFocused();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (inCustomField)
            return false;
        if (otherFocused()) {
            m_showCustomInput = true;
            emit cardChanged();
            emit customFieldFocusRequested();
        } else {
            selectOption(m_focusedIndex);
            advanceOrSubmit();
        }
        return true;
    case Qt::Key_Escape: escape(); return true;
    default: return false;
    }
}

QVariantList QuestionPager::answerList() const
{
    QVariantList list;
    for (const std::optional<QString>& answer : m_answers)
        list.append(answer ? QVariant(*answer) : QVariant());
    return list;
}

} // namespace velmo
