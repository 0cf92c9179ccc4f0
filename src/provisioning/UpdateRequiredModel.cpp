#include "provisioning/UpdateRequiredModel.h"

#include "core/Log.h"
#include "provisioning/ReleaseHosts.h"

#include <QDesktopServices>

namespace velmo {

UpdateRequiredModel::UpdateRequiredModel(VersionConfig config, QUrl releasePage, QObject* parent)
    : QObject(parent), m_config(std::move(config)), m_releasePage(std::move(releasePage)),
      m_open([](const QUrl& url) { QDesktopServices::openUrl(url); })
{
}

QString UpdateRequiredModel::versionLabel() const { return appVersionLabel(); }

QUrl UpdateRequiredModel::downloadUrl() const
{
    const QUrl fromService(m_config.updateUrl, QUrl::StrictMode);
    return isOpenableRemoteUrl(fromService) ? fromService : m_releasePage;
}

void UpdateRequiredModel::openDownload() { m_open(downloadUrl()); }

} // namespace velmo
