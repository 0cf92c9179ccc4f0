#include "relay/DeviceApprovalPrompt.h"

#include <QTextBoundaryFinder>

namespace velmo {

DeviceApprovalPrompt::DeviceApprovalPrompt(DeviceApprovalRequest request, std::function<void(bool)> answer, QObject* parent)
    : QObject(parent), m_request(std::move(request)), m_answer(std::move(answer))
{
    m_tick.setInterval(1000);
    connect(&m_tick, &QTimer::timeout, this, [this] {
        m_secondsLeft = qMax(0, m_secondsLeft - 1);
        emit secondsLeftChanged();
        if (m_secondsLeft == 0)
            finish(false);
    });
    m_tick.start();
}

QString DeviceApprovalPrompt::title() const
{
    return isKeyChange() ? QStringLiteral("Device Key Changed") : QStringLiteral("New Device Pairing Request");
}

// The name on one line, cut after kMaxNameLength characters as seen (never
// inside one), so a phone cannot fill or restyle the prompt with it.
QString DeviceApprovalPrompt::shownName(const QString& reported)
{
    QString name = reported;
    for (QChar& c : name) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph)
            c = QLatin1Char(' ');
    }
    name = name.simplified();
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    int count = 0;
    while (graphemes.toNextBoundary() != -1) {
        if (++count == kMaxNameLength && graphemes.position() < name.size())
            return name.left(graphemes.position()) + QChar(0x2026);
    }
    return name;
}

QString DeviceApprovalPrompt::message() const
{
    const QString name = shownName(m_request.deviceName);
    const QString who = name.isEmpty()
        ? QStringLiteral("A mobile device (%1\u2026)").arg(m_request.deviceIdPrefix)
        : QStringLiteral("A mobile device that calls itself \u201C%1\u201D (%2\u2026)").arg(name, m_request.deviceIdPrefix);
    if (isKeyChange())
        return who + QStringLiteral(" was approved before, but now presents a different key. If this phone was not reinstalled "
                                    "or reset, someone else may be using its identity.\n\n"
                                    "Do you want to trust the new key?");
    return who + QStringLiteral(" wants to connect to Velmo. This will give it full access to your current workspace.\n\n"
                                "Do you want to approve this device?");
}

void DeviceApprovalPrompt::finish(bool approved)
{
    if (!m_answer)
        return;
    m_tick.stop();
    auto answer = std::move(m_answer);
    m_answer = nullptr;
    answer(approved);
    emit finished(approved);
}

} // namespace velmo
