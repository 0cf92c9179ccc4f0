#pragma once
// The one disk-backed web profile that every tab shares, so that cookies and
// storage are common to user and agent tabs. Its cookie store is mirrored
// (fed by the store's own add and remove reports) so the cookie import can
// count what it stored.
#include "bridge/CookieImportService.h"

#include <QNetworkCookie>
#include <QObject>

class QQuickWebEngineProfile;

namespace velmo {

class BrowserProfile : public QObject, public CookieSink {
    Q_OBJECT
public:
    // `storageFolder` is made private to the user (0700).
    BrowserProfile(const QString& storageFolder, QObject* parent = nullptr);

    QQuickWebEngineProfile* profile() const { return m_profile; }

    void setCookie(const QNetworkCookie& cookie) override;
    QList<QNetworkCookie> allCookies() const override { return m_cookies; }

private:
    void remember(const QNetworkCookie& cookie);
    void forget(const QNetworkCookie& cookie);

    QQuickWebEngineProfile* m_profile;
    QList<QNetworkCookie> m_cookies;
};

} // namespace velmo
