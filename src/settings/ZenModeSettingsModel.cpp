#include "settings/ZenModeSettingsModel.h"

#include "core/NotificationHub.h"
#include "core/SettingsStore.h"
#include "core/ZenVideo.h"

namespace velmo {

ZenModeSettingsModel::ZenModeSettingsModel(QObject* parent)
    : ZenModeSettingsModel(&SettingsStore::shared(), parent)
{
}

ZenModeSettingsModel::ZenModeSettingsModel(SettingsStore* settings, QObject* parent)
    : QObject(parent)
    , m_settings(settings)
    , m_selectedVideoId(settings->stringValue(QLatin1String(kSelectedZenVideoKey), QLatin1String(kDefaultZenVideoId)))
{
}

QStringList ZenModeSettingsModel::titles() const
{
    QStringList titles;
    for (const ZenVideo& video : builtInVideos())
        titles << video.title;
    return titles;
}

int ZenModeSettingsModel::selectedIndex() const
{
    const QList<ZenVideo>& videos = builtInVideos();
    for (int i = 0; i < videos.size(); ++i) {
        if (videos[i].youtubeVideoId == m_selectedVideoId)
            return i;
    }
    return -1;
}

void ZenModeSettingsModel::selectIndex(int index)
{
    if (index >= 0 && index < builtInVideos().size())
        setSelectedVideoId(builtInVideos()[index].youtubeVideoId);
}

void ZenModeSettingsModel::setSelectedVideoId(const QString& id)
{
    if (id == m_selectedVideoId)
        return;
    m_selectedVideoId = id;
    emit selectedVideoIdChanged();
    m_settings->setValue(QLatin1String(kSelectedZenVideoKey), id);
    NotificationHub::shared().post(QStringLiteral("zenVideoDidChange"));
}

void ZenModeSettingsModel::toggleZenMode() { NotificationHub::shared().post(QStringLiteral("toggleZenModeRequested")); }

} // namespace velmo
