#include "rendering/WarmingRun.h"

#include "rendering/FoldedText.h"
#include "rendering/RenderCaches.h"
#include "rendering/RenderCacheWarmer.h"

#include <QElapsedTimer>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <algorithm>

namespace velmo {

namespace {

bool isFormattedKind(MarkdownBlockKind kind)
{
    switch (kind) {
    case MarkdownBlockKind::heading:
    case MarkdownBlockKind::listItem:
    case MarkdownBlockKind::paragraph:
    case MarkdownBlockKind::blockquote:
    case MarkdownBlockKind::bold:
    case MarkdownBlockKind::italic:
        return true;
    default:
        return false;
    }
}

} // namespace

WarmingRun::WarmingRun(QList<RichMessage> messages, CodeHighlighter* highlighter, std::function<void()> done,
                       QObject* parent)
    : QObject(parent), m_messages(std::move(messages)), m_highlighter(highlighter), m_done(std::move(done))
{
    // Newest first: those are the messages the user sees when the thread opens.
    std::reverse(m_messages.begin(), m_messages.end());
}

void WarmingRun::start()
{
    scheduleSlice();
}

void WarmingRun::cancel()
{
    m_cancelled = true;
}

void WarmingRun::scheduleSlice()
{
    QTimer::singleShot(0, this, &WarmingRun::runSlice);
}

void WarmingRun::runSlice()
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < RenderCacheWarmer::kSliceBudgetMs) {
        if (m_steps.empty()) {
            if (m_cancelled || m_nextMessage >= m_messages.size()) {
                finish();
                return;
            }
            queueMessage(m_messages[m_nextMessage++]);
            continue;
        }
        const Step step = m_steps.front();
        m_steps.pop_front();
        if (!runStep(step))
            return;
    }
    scheduleSlice();
}

bool WarmingRun::runStep(const Step& step)
{
    switch (step.kind) {
    case Step::Kind::parse:
        queueBlocksOf(step.text);
        return true;
    case Step::Kind::format:
        cachedFormattedText(step.text);
        return true;
    case Step::Kind::highlight:
        if (!m_highlighter || m_highlighter->cached(step.text, step.language))
            return true;
        QCoro::connect(m_highlighter->highlight(step.text, step.language), this,
                       [this](const HighlightedCode&) { scheduleSlice(); });
        return false;
    }
    return true;
}

void WarmingRun::queueMessage(const RichMessage& message)
{
    if (message.status == MessageStatus::streaming)
        return;
    for (const MessageContent& content : message.content) {
        if (const auto* text = content.as<TextContent>())
            m_steps.push_back({Step::Kind::parse, foldText(text->text).shown, {}});
        else if (const auto* code = content.as<CodeBlockContent>())
            m_steps.push_back({Step::Kind::highlight, code->code, code->language.value_or(QString())});
    }
}

// The text's blocks go to the front, in order, so a message is warmed whole before the next one.
void WarmingRun::queueBlocksOf(const QString& text)
{
    std::deque<Step> blockSteps;
    for (const MarkdownBlock& block : cachedMarkdownBlocks(text)) {
        if (isFormattedKind(block.kind))
            blockSteps.push_back({Step::Kind::format, block.content, {}});
        else if (block.kind == MarkdownBlockKind::codeBlock)
            blockSteps.push_back({Step::Kind::highlight, block.content, block.language.value_or(QString())});
    }
    m_steps.insert(m_steps.begin(), blockSteps.begin(), blockSteps.end());
}

void WarmingRun::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_done)
        m_done();
    deleteLater();
}

} // namespace velmo
