#include "browser/BrowserProfile.h"
#include "core/PrivatePath.h"
#include "platform/SharedGraphicsContext.h"

#include <QDir>
#include <QFile>
#include <QWebEngineCookieStore>
#include <QtWebEngineQuick/qquickwebengineprofile.h>

namespace velmo {

BrowserProfile::BrowserProfile(const QString& storageFolder, QObject* parent)
    : QObject(parent), m_profile(SharedGraphicsContext::newWebProfile<QQuickWebEngineProfile>(this))
{
    PrivatePath::makeFolder(storageFolder);
    m_profile->setStorageName(QStringLiteral("browser"));
    m_profile->setPersistentStoragePath(storageFolder);
    m_profile->setCachePath(QDir(storageFolder).filePath(QStringLiteral("cache")));
    m_profile->setPersistentCookiesPolicy(QQuickWebEngineProfile::AllowPersistentCookies);
    QWebEngineCookieStore* store = m_profile->cookieStore();
    connect(store, &QWebEngineCookieStore::cookieAdded, this, &BrowserProfile::remember);
    connect(store, &QWebEngineCookieStore::cookieRemoved, this, &BrowserProfile::forget);
    store->loadAllCookies();
}

void BrowserProfile::setCookie(const QNetworkCookie& cookie)
{
    // The store keeps HttpOnly and SameSite as the cookie carries them.
    m_profile->cookieStore()->setCookie(cookie);
    remember(cookie);
}

void BrowserProfile::remember(const QNetworkCookie& cookie)
{
    forget(cookie);
    m_cookies << cookie;
}

void BrowserProfile::forget(const QNetworkCookie& cookie)
{
    m_cookies.removeIf([&](const QNetworkCookie& c) { return c.hasSameIdentifier(cookie); });
}

} // namespace velmo
