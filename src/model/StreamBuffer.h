#pragma once
// The chat view model's streaming buffer (kept for its whole life).
#include <QObject>
#include <QString>

namespace velmo {

class StreamBuffer : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString currentMessageId READ currentMessageId WRITE setCurrentMessageId NOTIFY changed)
    Q_PROPERTY(QString accumulatedText READ accumulatedText WRITE setAccumulatedText NOTIFY changed)
    Q_PROPERTY(bool isStreaming READ isStreaming WRITE setIsStreaming NOTIFY changed)
public:
    using QObject::QObject;

    // Empty when there is no current message.
    QString currentMessageId() const { return m_currentMessageId; }
    void setCurrentMessageId(const QString& id) { if (id != m_currentMessageId) { m_currentMessageId = id; emit changed(); } }
    QString accumulatedText() const { return m_accumulatedText; }
    void setAccumulatedText(const QString& text) { if (text != m_accumulatedText) { m_accumulatedText = text; emit changed(); } }
    bool isStreaming() const { return m_isStreaming; }
    void setIsStreaming(bool on) { if (on != m_isStreaming) { m_isStreaming = on; emit changed(); } }

signals:
    void changed();

private:
    QString m_currentMessageId;
    QString m_accumulatedText;
    bool m_isStreaming = false;
};

} // namespace velmo
