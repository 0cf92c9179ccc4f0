#include "rendering/MarkdownLinks.h"

#include <QDesktopServices>

namespace velmo {

namespace {
std::function<bool(const QString&)>& localOpener()
{
    static std::function<bool(const QString&)> instance;
    return instance;
}
} // namespace

void MarkdownLinks::setLocalLinkOpener(std::function<bool(const QString& link)> opener)
{
    localOpener() = std::move(opener);
}

bool MarkdownLinks::isOpenable(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https" || scheme == u"mailto");
}

bool MarkdownLinks::open(const QString& link)
{
    const QUrl url(link, QUrl::StrictMode);
    if (isOpenable(url))
        return QDesktopServices::openUrl(url);
    if (url.isValid() && url.isRelative() && localOpener())
        return localOpener()(link);
    return false;
}

} // namespace velmo
