#pragma once
// The ambient videos zen mode can play, the user's choice among them and the
// address of a video's watch page.
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

namespace velmo {

class SettingsStore;

struct ZenVideo {
    QString youtubeVideoId;
    int startTime = 0;
    QString title;
    // A page whose video plays as sound only; absent from JSON when missing.
    std::optional<QString> playlistURL;

    bool operator==(const ZenVideo&) const = default;
    QJsonObject toJson() const;
    static std::optional<ZenVideo> fromJson(const QJsonObject& json);
};

inline constexpr const char* kSelectedZenVideoKey = "selectedZenVideoId";
inline constexpr const char* kDefaultZenVideoId = "0WQTZvunC2Q";

const QList<ZenVideo>& builtInVideos();
// The stored choice; an id that is not in the catalogue plays the default video.
ZenVideo selectedVideo(const SettingsStore& settings);
// The watch page with "v" (the id) and "t" (the start, "25042s").
QUrl watchURL(const ZenVideo& video, const QUrl& watchBase);

} // namespace velmo
