#include "core/AppNotices.h"

#include <algorithm>

namespace velmo {

void AppNotices::set(Topic topic, const QString& text)
{
    const auto found = std::find_if(m_notices.begin(), m_notices.end(), [topic](const Notice& n) { return n.topic == topic; });
    if (text.isEmpty()) {
        if (found == m_notices.end())
            return;
        const bool wasShown = !found->dismissed;
        m_notices.erase(found);
        if (wasShown)
            emit changed();
        return;
    }
    if (found != m_notices.end()) {
        if (found->text == text)
            return;
        found->text = text;
        found->dismissed = false;
    } else {
        m_notices.push_back({topic, text});
    }
    emit changed();
}

QStringList AppNotices::shown() const
{
    QStringList texts;
    for (const Notice& notice : m_notices) {
        if (!notice.dismissed)
            texts.append(notice.text);
    }
    return texts;
}

QString AppNotices::text() const
{
    return shown().join(u'\n');
}

void AppNotices::dismiss()
{
    bool hid = false;
    for (Notice& notice : m_notices)
        hid = !std::exchange(notice.dismissed, true) || hid;
    if (hid)
        emit changed();
}

} // namespace velmo
