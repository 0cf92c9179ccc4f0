#include "core/ZenVideo.h"

#include "core/SettingsStore.h"

#include <QUrlQuery>

namespace velmo {

QJsonObject ZenVideo::toJson() const
{
    QJsonObject json{{QStringLiteral("youtubeVideoId"), youtubeVideoId}, {QStringLiteral("startTime"), startTime},
        {QStringLiteral("title"), title}};
    if (playlistURL)
        json.insert(QStringLiteral("playlistURL"), *playlistURL);
    return json;
}

std::optional<ZenVideo> ZenVideo::fromJson(const QJsonObject& json)
{
    const QJsonValue id = json.value(QStringLiteral("youtubeVideoId"));
    const QJsonValue start = json.value(QStringLiteral("startTime"));
    const QJsonValue title = json.value(QStringLiteral("title"));
    if (!id.isString() || !start.isDouble() || !title.isString())
        return std::nullopt;
    ZenVideo video{id.toString(), start.toInt(), title.toString(), std::nullopt};
    if (const QJsonValue playlist = json.value(QStringLiteral("playlistURL")); playlist.isString())
        video.playlistURL = playlist.toString();
    return video;
}

const QList<ZenVideo>& builtInVideos()
{
    static const QList<ZenVideo> videos{
        {QStringLiteral("0WQTZvunC2Q"), 25042, QStringLiteral("Lava Lamps"), std::nullopt},
        {QStringLiteral("ztVV54sPOns"), 0, QStringLiteral("Planetary"), std::nullopt},
    };
    return videos;
}

ZenVideo selectedVideo(const SettingsStore& settings)
{
    const QString id = settings.stringValue(QLatin1String(kSelectedZenVideoKey), QLatin1String(kDefaultZenVideoId));
    for (const ZenVideo& video : builtInVideos()) {
        if (video.youtubeVideoId == id)
            return video;
    }
    return {QLatin1String(kDefaultZenVideoId), 25042, QStringLiteral("Lava Lamps"), std::nullopt};
}

QUrl watchURL(const ZenVideo& video, const QUrl& watchBase)
{
    QUrl url = watchBase;
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("v"), video.youtubeVideoId);
    query.addQueryItem(QStringLiteral("t"), QString::number(video.startTime) + QLatin1Char('s'));
    url.setQuery(query);
    return url;
}

} // namespace velmo
