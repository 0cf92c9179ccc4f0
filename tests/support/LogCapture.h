#pragma once
// Every message logged while it lives ("[Channel] message" for the app's own
// lines), from any thread, in the order they came.
#include <QStringList>
#include <QtGlobal>

namespace velmo::test {

class LogCapture {
public:
    // Passing on keeps the lines in the test's output as well.
    enum class Output { kept, passedOn };
    explicit LogCapture(Output output = Output::kept);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const;
    bool contains(const QString& text) const;
    int count(const QString& text) const;
    // The first line holding `text`, or -1.
    int indexOf(const QString& text) const;

private:
    QtMessageHandler m_previous;
};

} // namespace velmo::test
