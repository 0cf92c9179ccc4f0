#pragma once
// One warming run over a copy of a thread's messages (see RenderCacheWarmer).
#include "model/RichMessage.h"
#include "rendering/highlight/CodeHighlighter.h"

#include <QObject>

#include <deque>
#include <functional>

namespace velmo {

class WarmingRun : public QObject {
    Q_OBJECT
public:
    WarmingRun(QList<RichMessage> messages, CodeHighlighter* highlighter, std::function<void()> done,
               QObject* parent = nullptr);

    void start();
    void cancel();

private:
    struct Step {
        enum class Kind { parse, format, highlight } kind;
        QString text;
        QString language;
    };

    void scheduleSlice();
    void runSlice();
    // Runs one step; returns false when the run must wait for the highlighter.
    bool runStep(const Step& step);
    void queueMessage(const RichMessage& message);
    void queueBlocksOf(const QString& text);
    void finish();

    QList<RichMessage> m_messages;
    qsizetype m_nextMessage = 0;
    std::deque<Step> m_steps;
    CodeHighlighter* m_highlighter;
    std::function<void()> m_done;
    bool m_cancelled = false;
    bool m_finished = false;
};

} // namespace velmo
