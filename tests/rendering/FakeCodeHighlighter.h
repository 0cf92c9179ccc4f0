#pragma once
// A highlighter for tests: it colours the first three characters of any code
// bold in a colour of its own for each code length, remembers what it was asked, and can hold its answers back
// until the test releases them.
#include "rendering/highlight/CodeHighlighter.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QStringList>

namespace velmo {

class FakeCodeHighlighter : public QObject, public CodeHighlighter {
    Q_OBJECT
public:
    QStringList requests;
    bool holdAnswers = false;

    static QColor colourFor(const QString& code) { return QColor::fromHsv(int(code.size() * 40 % 360), 255, 255); }

    static HighlightedCode colour(const QString& code)
    {
        HighlightedCode result{code, {}, true};
        result.spans.append(HighlightSpan{0, int(std::min<qsizetype>(3, code.size())), colourFor(code), true, false});
        return result;
    }

    QCoro::Task<HighlightedCode> highlight(QString code, QString language) override
    {
        requests.append(code);
        if (holdAnswers)
            co_await qCoro(this, &FakeCodeHighlighter::released);
        HighlightedCode result = colour(code);
        m_answers.insert(language + u'\n' + code, result);
        co_return result;
    }

    std::optional<HighlightedCode> cached(const QString& code, const QString& language) const override
    {
        const auto it = m_answers.constFind(language + u'\n' + code);
        if (it == m_answers.constEnd())
            return std::nullopt;
        return *it;
    }

    void release() { emit released(); }

signals:
    void released();

private:
    QHash<QString, HighlightedCode> m_answers;
};

} // namespace velmo
