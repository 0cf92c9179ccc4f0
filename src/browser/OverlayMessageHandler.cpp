#include "browser/OverlayMessageHandler.h"

#include "browser/BrowserScripts.h"
#include "core/Log.h"

#include <QRegularExpression>

namespace velmo {

namespace {

std::optional<QString> textValue(const QVariantMap& map, const QString& key)
{
    const QVariant value = map.value(key);
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

} // namespace

bool OverlayMessageHandler::isSocialHost(const QString& host)
{
    const QString lower = host.toLower();
    const QString domain = QString::fromLatin1(browserscripts::kSocialDomain);
    return !lower.isEmpty() && (lower == domain || lower.endsWith(QLatin1Char('.') + domain));
}

std::optional<QUrl> OverlayMessageHandler::rebuildPostUrl(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || !url.userInfo().isEmpty()
        || (url.port() != -1 && url.port() != 443) || !isSocialHost(url.host()))
        return std::nullopt;
    static const QRegularExpression postPath(QStringLiteral("/(p|reel|tv)/([A-Za-z0-9_-]+)(/|$)"));
    const QRegularExpressionMatch match = postPath.match(url.path(QUrl::FullyDecoded));
    if (!match.hasMatch())
        return std::nullopt;
    QUrl rebuilt;
    rebuilt.setScheme(QStringLiteral("https"));
    rebuilt.setHost(url.host().toLower());
    rebuilt.setPath(QStringLiteral("/%1/%2/").arg(match.captured(1), match.captured(2)));
    return rebuilt;
}

void OverlayMessageHandler::receive(const QVariantMap& body, const QUrl& pageUrl)
{
    if (!isSocialHost(pageUrl.host())) {
        logWarning(browser) << QStringLiteral("overlayMsg: Ignored a message from a page outside the social site");
        return;
    }
    const std::optional<QString> action = textValue(body, QStringLiteral("action"));
    const std::optional<QString> postText = textValue(body, QStringLiteral("postUrl"));
    if (!action || !postText) {
        logWarning(browser) << QStringLiteral("overlayMsg: Received malformed message from overlay JS");
        return;
    }
    if (body.value(QStringLiteral("trusted")).typeId() != QMetaType::Bool || !body.value(QStringLiteral("trusted")).toBool()) {
        logWarning(browser) << QStringLiteral("overlayMsg: Ignored a message without a user's click");
        return;
    }
    const std::optional<QUrl> postUrl = rebuildPostUrl(*postText);
    if (!postUrl) {
        logWarning(browser) << QStringLiteral("overlayMsg: Refused a post address outside the social site's post pages");
        return;
    }
    const QVariant dataValue = body.value(QStringLiteral("postData"));
    const QVariantMap postData = dataValue.typeId() == QMetaType::QVariantMap ? dataValue.toMap() : QVariantMap();
    OverlayRequest request{*postUrl, textValue(postData, QStringLiteral("caption")),
                           textValue(postData, QStringLiteral("author")), textValue(postData, QStringLiteral("mediaUrl"))};
    if (request.caption)
        request.caption = request.caption->left(kCaptionLimit);

    logInfo(browser) << QStringLiteral("overlayMsg: Received overlay action: %1 for %2").arg(action->left(40), postUrl->toString());
    if (*action == QLatin1String("analyze")) {
        if (m_onAnalyze)
            m_onAnalyze(request);
    } else if (*action == QLatin1String("save")) {
        if (m_onSave)
            m_onSave(request);
    } else {
        logWarning(browser) << QStringLiteral("overlayMsg: Unknown overlay action: ") + action->left(40);
    }
}

} // namespace velmo
