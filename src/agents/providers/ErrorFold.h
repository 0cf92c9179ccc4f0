#pragma once
// Error lines a tool prints one after another, folded into one error message
// of bounded size: a tool that prints thousands of them, or one of many
// megabytes, costs the thread one message a person can read, not thousands
// of rows or a row of megabytes.
#include "model/AIMessage.h"

#include <QByteArray>
#include <QElapsedTimer>

namespace velmo {

class ErrorFold {
public:
    // The most characters a folded error keeps; what follows is counted.
    static constexpr qsizetype kTextCap = 64 * 1024;

    bool isEmpty() const { return m_lines == 0; }
    // How long ago the first line of the fold came.
    qint64 ageMs() const { return m_age.elapsed(); }
    int lines() const { return m_lines; }

    // One error line as the tool printed it (valid UTF-8); only the part
    // within the cap is decoded.
    void add(const QByteArray& line, const std::optional<QString>& sessionId);
    // One error the tool's protocol reported.
    void add(const QString& text, const std::optional<QString>& sessionId);
    // The folded message, and the fold empty again.
    AIMessage take();

private:
    void begin(const std::optional<QString>& sessionId);
    qsizetype room() const;

    QString m_text;
    qsizetype m_leftOutBytes = 0;
    int m_lines = 0;
    std::optional<QString> m_sessionId;
    QElapsedTimer m_age;
};

} // namespace velmo
