#pragma once
// The one receiver of the post overlay's messages, from every tab. A message
// counts only when the tab that carried it shows the social site, the overlay
// saw a real user click, and its post address is an https post page on the
// site; the address is then rebuilt from its parts and the caption cut, so
// nothing else of the page reaches a prompt or the library.
#include <QObject>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace velmo {

struct OverlayRequest {
    // "https://<site host>/<p|reel|tv>/<code>/".
    QUrl postUrl;
    std::optional<QString> caption;
    std::optional<QString> author;
    std::optional<QString> mediaUrl;
};

class OverlayMessageHandler : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(const OverlayRequest&)>;
    static constexpr int kCaptionLimit = 500;

    using QObject::QObject;

    void setOnAnalyzeRequested(Callback callback) { m_onAnalyze = std::move(callback); }
    void setOnSaveRequested(Callback callback) { m_onSave = std::move(callback); }

    // `body` as the overlay posted it; `pageUrl` is the address the tab showed
    // when it arrived.
    void receive(const QVariantMap& body, const QUrl& pageUrl);

    // The social site or one of its subdomains.
    static bool isSocialHost(const QString& host);
    // The post address rebuilt from its host and post path; none for any
    // other scheme, host or path.
    static std::optional<QUrl> rebuildPostUrl(const QString& text);

private:
    Callback m_onAnalyze;
    Callback m_onSave;
};

} // namespace velmo
