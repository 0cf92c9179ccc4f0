#pragma once
// Every line logged on the `ai` channel while it lives, debug lines included,
// by level and without the channel tag.
#include <QLoggingCategory>
#include <QStringList>

namespace velmo::test {

class LogLines {
public:
    LogLines()
    {
        s_lines.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("org.velmo.Velmo.ai.debug=true"));
        m_previous = qInstallMessageHandler(&LogLines::handle);
    }
    ~LogLines() { qInstallMessageHandler(m_previous); }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    QStringList debug() const { return at({QtDebugMsg}); }
    QStringList info() const { return at({QtInfoMsg}); }
    // Warnings and errors.
    QStringList problems() const { return at({QtWarningMsg, QtCriticalMsg}); }

private:
    QStringList at(std::initializer_list<QtMsgType> types) const
    {
        QStringList lines;
        for (const auto& [type, line] : s_lines)
            if (std::find(types.begin(), types.end(), type) != types.end())
                lines.append(line);
        return lines;
    }
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        const QString tag = QStringLiteral("[Ai] ");
        s_lines.append({type, message.startsWith(tag) ? message.mid(tag.size()) : message});
    }
    static inline QList<std::pair<QtMsgType, QString>> s_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace velmo::test
