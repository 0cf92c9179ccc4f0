#pragma once
// The activity log written beside every recording: timed segments of typing,
// agent work and idle time, each with a snapshot of the panels, and the
// capture size. Written pretty-printed with sorted keys; optional fields are
// left out when empty, never written as null.
#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

namespace velmo {

enum class SegmentType { userInput, aiGenerating, aiToolUse, idle };
enum class ActiveElement { spotlight, chatPanel, sidebar, fileViewer, browser, zen };

QString rawValue(SegmentType type);
std::optional<SegmentType> segmentTypeFromRaw(const QString& raw);
QString rawValue(ActiveElement element);
std::optional<ActiveElement> activeElementFromRaw(const QString& raw);

// A window frame in screen points, origin at the lower-left corner of the
// primary screen, y growing upwards.
struct Bounds {
    double x = 0, y = 0, w = 0, h = 0;
    QJsonObject toJson() const;
    bool operator==(const Bounds&) const = default;
};

struct UIState {
    ActiveElement activeElement = ActiveElement::chatPanel;
    std::optional<Bounds> chatPanelBounds;
    bool spotlightVisible = false;
    std::optional<Bounds> spotlightBounds;
    bool sidebarVisible = false;
    QJsonObject toJson() const;
    bool operator==(const UIState&) const = default;
};

struct TimestampSegment {
    SegmentType type = SegmentType::idle;
    double start = 0; // seconds since the log's start
    double end = 0;
    std::optional<QString> agent;
    std::optional<qint64> tokensGenerated;
    std::optional<UIState> uiState;
    QJsonObject toJson() const;
    bool operator==(const TimestampSegment&) const = default;
};

struct DisplayInfo {
    qint64 width = 0; // pixels
    qint64 height = 0;
    qint64 scale = 1;
    QJsonObject toJson() const;
    bool operator==(const DisplayInfo&) const = default;
};

struct TimestampLog {
    QString recordingId;
    QDateTime startedAt;
    QDateTime endedAt;
    std::optional<DisplayInfo> display;
    QList<TimestampSegment> segments;

    QJsonObject toJson() const;
    // The file's bytes: indented, keys sorted, whole-second UTC dates.
    QByteArray toFileBytes() const;
    static std::optional<TimestampLog> fromJson(const QJsonObject& object);
};

} // namespace velmo
