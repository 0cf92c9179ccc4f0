#pragma once
// The question cards' state: the agent's questions shown one card at a time,
// one answer per question kept by the question's position (two questions with
// one header keep two answers), the keyboard highlight and the "Other" field
// of the current card. Submit and dismiss are signals the panel answers.
#include <QAbstractListModel>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace velmo {

class QuestionPager : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    // The pending questions as the chat view model lists them.
    Q_PROPERTY(QVariantList questions READ questions WRITE setQuestions NOTIFY questionsChanged)
    Q_PROPERTY(int questionCount READ questionCount NOTIFY questionsChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY currentChanged)
    Q_PROPERTY(bool hasCurrent READ hasCurrent NOTIFY currentChanged)
    Q_PROPERTY(QString header READ header NOTIFY currentChanged)
    Q_PROPERTY(QString questionText READ questionText NOTIFY currentChanged)
    Q_PROPERTY(bool multiSelect READ multiSelect NOTIFY currentChanged)
    Q_PROPERTY(bool isLast READ isLast NOTIFY currentChanged)
    Q_PROPERTY(bool canGoNext READ canGoNext NOTIFY answersChanged)
    Q_PROPERTY(bool allQuestionsAnswered READ allQuestionsAnswered NOTIFY answersChanged)
    Q_PROPERTY(int focusedIndex READ focusedIndex NOTIFY cardChanged)
    Q_PROPERTY(bool showCustomInput READ showCustomInput NOTIFY cardChanged)
    Q_PROPERTY(QString customInput READ customInput WRITE setCustomInput NOTIFY cardChanged)
    Q_PROPERTY(bool otherFocused READ otherFocused NOTIFY cardChanged)

public:
    enum Role { LabelRole = Qt::UserRole + 1, DescriptionRole, SelectedRole, FocusedRole };
    struct Option {
        QString id, label, description;
    };
    struct Question {
        QString header, text;
        QList<Option> options;
        bool multiSelect = false;
    };

    explicit QuestionPager(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QVariantList& questions() const { return m_questionList; }
    void setQuestions(const QVariantList& questions);
    int questionCount() const { return int(m_questions.size()); }
    int currentIndex() const { return m_index; }
    bool hasCurrent() const { return m_index >= 0 && m_index < questionCount(); }
    QString header() const { return hasCurrent() ? current().header : QString(); }
    QString questionText() const { return hasCurrent() ? current().text : QString(); }
    bool multiSelect() const { return hasCurrent() && current().multiSelect; }
    bool isLast() const { return m_index >= questionCount() - 1; }
    bool canGoNext() const;
    bool allQuestionsAnswered() const;
    int focusedIndex() const { return m_focusedIndex; }
    bool otherFocused() const { return hasCurrent() && m_focusedIndex == current().options.size(); }
    bool showCustomInput() const { return m_showCustomInput; }
    const QString& customInput() const { return m_customInput; }
    void setCustomInput(const QString& text);
    const QList<std::optional<QString>>& answers() const { return m_answers; }

    Q_INVOKABLE void selectOption(int row);   // a click on option `row`
    Q_INVOKABLE void toggleOther();           // a click on "Other"
    Q_INVOKABLE void submitCustomAnswer();    // Return in the "Other" field
    Q_INVOKABLE void next();
    Q_INVOKABLE void back();
    Q_INVOKABLE void submitAll();
    Q_INVOKABLE void advanceOrSubmit();
    Q_INVOKABLE void escape();
    // A key reaching the card; true when handled. `inCustomField` while the
    // "Other" field has the keyboard.
    Q_INVOKABLE bool handleKey(int key, bool inCustomField);
    // The answers in question order, each a text or null.
    QVariantList answerList() const;

signals:
    void questionsChanged();
    void currentChanged();
    void answersChanged();
    void cardChanged();
    void customFieldFocusRequested();
    void submitted(const QVariantList& answers);
    void dismissed();

private:
    const Question& current() const { return m_questions[m_index]; }
    std::optional<QString> currentAnswer() const { return hasCurrent() ? m_answers[m_index] : std::nullopt; }
    void setAnswer(const std::optional<QString>& answer);
    void setIndex(int index);
    void setFocusedIndex(int index);
    void activateFocused();
    void refreshRows();

    QVariantList m_questionList;
    QList<Question> m_questions;
    QList<std::optional<QString>> m_answers;
    int m_index = 0;
    int m_focusedIndex = 0;
    bool m_showCustomInput = false;
    QString m_customInput;
};

} // namespace velmo
