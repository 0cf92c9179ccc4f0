#include "recording/TimestampLog.h"

#include "core/Iso8601.h"
#include "core/RawValueTable.h"
#include "core/StrictJsonReader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <array>

namespace velmo {
namespace {

constexpr std::array kSegmentTypes{std::pair{SegmentType::userInput, "user_input"},
    std::pair{SegmentType::aiGenerating, "ai_generating"}, std::pair{SegmentType::aiToolUse, "ai_tool_use"},
    std::pair{SegmentType::idle, "idle"}};
constexpr std::array kElements{std::pair{ActiveElement::spotlight, "spotlight"},
    std::pair{ActiveElement::chatPanel, "chat_panel"}, std::pair{ActiveElement::sidebar, "sidebar"},
    std::pair{ActiveElement::fileViewer, "file_viewer"}, std::pair{ActiveElement::browser, "browser"},
    std::pair{ActiveElement::zen, "zen"}};

std::optional<Bounds> boundsFrom(const QJsonObject& o)
{
    StrictJsonReader r(o, QString());
    const auto x = r.requiredNumber("x");
    const auto y = r.requiredNumber("y");
    const auto w = r.requiredNumber("w");
    const auto h = r.requiredNumber("h");
    if (r.failed())
        return std::nullopt;
    return Bounds{*x, *y, *w, *h};
}

// Optional parts: a missing or null key is absent; a present one must decode.
template <typename T, typename F>
bool readOptional(StrictJsonReader& r, const char* key, std::optional<T>& out, F decode)
{
    const auto object = r.optionalObject(key);
    if (r.failed())
        return false;
    if (!object)
        return true;
    out = decode(*object);
    return out.has_value();
}

std::optional<UIState> uiStateFrom(const QJsonObject& o)
{
    StrictJsonReader r(o, QString());
    const auto element = r.requiredString("activeElement");
    const auto spotlightVisible = r.requiredBool("spotlightVisible");
    const auto sidebarVisible = r.requiredBool("sidebarVisible");
    UIState s;
    if (!readOptional(r, "chatPanelBounds", s.chatPanelBounds, boundsFrom)
        || !readOptional(r, "spotlightBounds", s.spotlightBounds, boundsFrom) || r.failed())
        return std::nullopt;
    const auto active = activeElementFromRaw(*element);
    if (!active)
        return std::nullopt;
    s.activeElement = *active;
    s.spotlightVisible = *spotlightVisible;
    s.sidebarVisible = *sidebarVisible;
    return s;
}

std::optional<TimestampSegment> segmentFrom(const QJsonObject& o)
{
    StrictJsonReader r(o, QString());
    const auto type = r.requiredString("type");
    const auto start = r.requiredNumber("start");
    const auto end = r.requiredNumber("end");
    TimestampSegment s;
    if (const auto agent = r.optionalString("agent"))
        s.agent = *agent;
    if (const auto tokens = r.optionalInteger("tokensGenerated"))
        s.tokensGenerated = *tokens;
    if (!readOptional(r, "uiState", s.uiState, uiStateFrom) || r.failed())
        return std::nullopt;
    const auto kind = segmentTypeFromRaw(*type);
    if (!kind)
        return std::nullopt;
    s.type = *kind;
    s.start = *start;
    s.end = *end;
    return s;
}

std::optional<DisplayInfo> displayFrom(const QJsonObject& o)
{
    StrictJsonReader r(o, QString());
    const auto width = r.requiredInteger("width");
    const auto height = r.requiredInteger("height");
    const auto scale = r.requiredInteger("scale");
    if (r.failed())
        return std::nullopt;
    return DisplayInfo{*width, *height, *scale};
}

} // namespace

QString rawValue(SegmentType type) { return rawOf(kSegmentTypes, type); }
std::optional<SegmentType> segmentTypeFromRaw(const QString& raw) { return fromRaw<SegmentType>(kSegmentTypes, raw); }
QString rawValue(ActiveElement element) { return rawOf(kElements, element); }
std::optional<ActiveElement> activeElementFromRaw(const QString& raw) { return fromRaw<ActiveElement>(kElements, raw); }

QJsonObject Bounds::toJson() const
{
    return {{QStringLiteral("x"), x}, {QStringLiteral("y"), y}, {QStringLiteral("w"), w}, {QStringLiteral("h"), h}};
}

QJsonObject UIState::toJson() const
{
    QJsonObject o{{QStringLiteral("activeElement"), rawValue(activeElement)},
        {QStringLiteral("spotlightVisible"), spotlightVisible}, {QStringLiteral("sidebarVisible"), sidebarVisible}};
    if (chatPanelBounds)
        o.insert(QStringLiteral("chatPanelBounds"), chatPanelBounds->toJson());
    if (spotlightBounds)
        o.insert(QStringLiteral("spotlightBounds"), spotlightBounds->toJson());
    return o;
}

QJsonObject TimestampSegment::toJson() const
{
    QJsonObject o{{QStringLiteral("type"), rawValue(type)}, {QStringLiteral("start"), start}, {QStringLiteral("end"), end}};
    if (agent)
        o.insert(QStringLiteral("agent"), *agent);
    if (tokensGenerated)
        o.insert(QStringLiteral("tokensGenerated"), *tokensGenerated);
    if (uiState)
        o.insert(QStringLiteral("uiState"), uiState->toJson());
    return o;
}

QJsonObject DisplayInfo::toJson() const
{
    return {{QStringLiteral("width"), width}, {QStringLiteral("height"), height}, {QStringLiteral("scale"), scale}};
}

QJsonObject TimestampLog::toJson() const
{
    QJsonArray list;
    for (const TimestampSegment& s : segments)
        list.append(s.toJson());
    QJsonObject o{{QStringLiteral("recordingId"), recordingId},
        {QStringLiteral("startedAt"), isoDateTimeTextWholeSeconds(startedAt)},
        {QStringLiteral("endedAt"), isoDateTimeTextWholeSeconds(endedAt)}, {QStringLiteral("segments"), list}};
    if (display)
        o.insert(QStringLiteral("display"), display->toJson());
    return o;
}

// QJsonObject keeps its keys sorted, so the indented document is sorted at every level.
QByteArray TimestampLog::toFileBytes() const { return QJsonDocument(toJson()).toJson(QJsonDocument::Indented); }

std::optional<TimestampLog> TimestampLog::fromJson(const QJsonObject& object)
{
    StrictJsonReader r(object, QString());
    const auto id = r.requiredString("recordingId");
    const auto started = r.requiredString("startedAt");
    const auto ended = r.requiredString("endedAt");
    const auto list = r.requiredArray("segments");
    TimestampLog log;
    if (!readOptional(r, "display", log.display, displayFrom) || r.failed())
        return std::nullopt;
    const auto startedAt = readIsoDateTime(*started, IsoFraction::allowed);
    const auto endedAt = readIsoDateTime(*ended, IsoFraction::allowed);
    if (!startedAt || !endedAt)
        return std::nullopt;
    for (const QJsonValue& v : *list) {
        const auto segment = v.isObject() ? segmentFrom(v.toObject()) : std::nullopt;
        if (!segment)
            return std::nullopt;
        log.segments.append(*segment);
    }
    log.recordingId = *id;
    log.startedAt = *startedAt;
    log.endedAt = *endedAt;
    return log;
}

} // namespace velmo
