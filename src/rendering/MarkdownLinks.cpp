#include "rendering/MarkdownLinks.h"

#include <QDesktopServices>

namespace velmo {

bool MarkdownLinks::isOpenable(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https" || scheme == u"mailto");
}

bool MarkdownLinks::open(const QString& link)
{
    const QUrl url(link, QUrl::StrictMode);
    if (!isOpenable(url))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace velmo
