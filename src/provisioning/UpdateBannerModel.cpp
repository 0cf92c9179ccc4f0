#include "provisioning/UpdateBannerModel.h"

#include "core/SettingsStore.h"
#include "provisioning/ReleaseHosts.h"

#include <QDesktopServices>

namespace velmo {

UpdateBannerModel::UpdateBannerModel(VersionConfig config, SettingsStore* settings, QObject* parent)
    : QObject(parent), m_config(std::move(config)), m_settings(settings),
      m_clock([] { return QDateTime::currentDateTimeUtc(); }),
      m_open([](const QUrl& url) { QDesktopServices::openUrl(url); })
{
}

QString UpdateBannerModel::messageText() const
{
    return m_config.message.value_or(QStringLiteral("A new version of VELMO is available."));
}

bool UpdateBannerModel::offersUpdate() const
{
    return isOpenableRemoteUrl(QUrl(m_config.updateUrl, QUrl::StrictMode));
}

double UpdateBannerModel::nowSeconds() const { return double(m_clock().toMSecsSinceEpoch()) / 1000.0; }

void UpdateBannerModel::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    emit shownChanged();
}

void UpdateBannerModel::appeared()
{
    const double dismissedAt = m_settings->doubleValue(QLatin1String(kDismissedAtKey), 0);
    if (dismissedAt > 0 && nowSeconds() - dismissedAt < kDismissalSeconds)
        setShown(false);
}

void UpdateBannerModel::dismiss()
{
    m_settings->setValue(QLatin1String(kDismissedAtKey), nowSeconds());
    setShown(false);
}

void UpdateBannerModel::openUpdate()
{
    if (offersUpdate())
        m_open(QUrl(m_config.updateUrl, QUrl::StrictMode));
}

} // namespace velmo
