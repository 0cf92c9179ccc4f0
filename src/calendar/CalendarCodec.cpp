#include "calendar/CalendarCodec.h"
#include "calendar/CalendarDayFileReader.h"
#include "core/Iso8601.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>

namespace velmo::CalendarCodec {

namespace {

using Error = CalendarDecodeError;

// Reads the fields of one object and remembers which keys it knew, so the
// rest can be kept as they were.
class FieldReader {
public:
    explicit FieldReader(const QJsonObject& object) : m_object(object) {}

    bool failed() const { return m_error.has_value(); }
    Error error() const { return *m_error; }

    QString text(const QString& key)
    {
        const auto value = take(key);
        if (!value.isString())
            return fail(QStringLiteral("\"%1\" is missing or not text").arg(key)), QString();
        return value.toString();
    }
    std::optional<QString> optionalText(const QString& key)
    {
        const auto value = take(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        if (!value.isString())
            return fail(QStringLiteral("\"%1\" is not text").arg(key)), std::nullopt;
        return value.toString();
    }
    bool boolean(const QString& key)
    {
        const auto value = take(key);
        if (!value.isBool())
            return fail(QStringLiteral("\"%1\" is missing or not a Boolean").arg(key)), false;
        return value.toBool();
    }
    qint64 integer(const QString& key)
    {
        const auto value = take(key);
        const double number = value.toDouble();
        if (!value.isDouble() || std::trunc(number) != number || std::abs(number) > 9.0e15)
            return fail(QStringLiteral("\"%1\" is missing or not a whole number").arg(key)), 0;
        return static_cast<qint64>(number);
    }
    QStringList textList(const QString& key)
    {
        const auto list = optionalTextList(key);
        if (!list && !failed())
            fail(QStringLiteral("\"%1\" is missing").arg(key));
        return list.value_or(QStringList());
    }
    std::optional<QStringList> optionalTextList(const QString& key)
    {
        const auto value = take(key);
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        QStringList list;
        if (!value.isArray())
            return fail(QStringLiteral("\"%1\" is not a list").arg(key)), std::nullopt;
        for (const auto& item : value.toArray()) {
            if (!item.isString())
                return fail(QStringLiteral("\"%1\" holds something other than text").arg(key)), std::nullopt;
            list.append(item.toString());
        }
        return list;
    }
    QDateTime dateTime(const QString& key)
    {
        const auto date = readDateTime(take(key));
        if (!date)
            return fail(date.error().description), QDateTime();
        return date.value();
    }
    std::optional<QDateTime> optionalDateTime(const QString& key)
    {
        const auto value = m_object.value(key);
        if (value.isUndefined() || value.isNull())
            return take(key), std::nullopt;
        return dateTime(key);
    }
    template <typename Enum>
    Enum enumeration(const QString& key, std::optional<Enum> (*fromRaw)(QStringView))
    {
        const auto value = take(key);
        const auto parsed = value.isString() ? fromRaw(value.toString()) : std::nullopt;
        if (!parsed)
            return fail(QStringLiteral("\"%1\" has an unknown value").arg(key)), Enum{};
        return *parsed;
    }
    QJsonValue raw(const QString& key) { return take(key); }

    // The members no field read.
    QJsonObject rest() const
    {
        QJsonObject rest;
        if (m_present == m_object.size())
            return rest; // every member was read, as in the files the app writes
        for (auto it = m_object.begin(); it != m_object.end(); ++it)
            if (!m_known.contains(it.key()))
                rest.insert(it.key(), it.value());
        return rest;
    }

    void fail(const QString& description)
    {
        if (!m_error)
            m_error = Error{description};
    }

private:
    // Each key is taken once.
    QJsonValue take(const QString& key)
    {
        m_known.append(key);
        QJsonValue value = m_object.value(key);
        if (!value.isUndefined())
            ++m_present;
        return value;
    }

    const QJsonObject& m_object;
    QStringList m_known;
    qsizetype m_present = 0; // how many of the known keys the object holds
    std::optional<Error> m_error;
};

void putOptional(QJsonObject& object, const QString& key, const std::optional<QString>& value)
{
    if (value)
        object.insert(key, *value);
    else
        object.remove(key);
}

QJsonArray textArray(const QStringList& list) { return QJsonArray::fromStringList(list); }

Result<QJsonObject, Error> parseObject(const QByteArray& bytes)
{
    QJsonParseError parseError;
    const auto document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Error{QStringLiteral("not valid JSON: ") + parseError.errorString()};
    if (!document.isObject())
        return Error{QStringLiteral("not a JSON object")};
    return document.object();
}

Result<CalendarFilters, Error> decodeFilters(const QJsonValue& value)
{
    if (!value.isObject())
        return Error{QStringLiteral("\"filters\" is missing or not an object")};
    const auto object = value.toObject();
    FieldReader read(object);
    CalendarFilters filters;
    filters.showRoutines = read.boolean(QStringLiteral("show_routines"));
    filters.showProposed = read.boolean(QStringLiteral("show_proposed"));
    filters.departmentFilter = read.optionalText(QStringLiteral("department_filter"));
    filters.tagFilter = read.optionalTextList(QStringLiteral("tag_filter"));
    if (read.failed())
        return read.error();
    filters.unknownKeys = read.rest();
    return filters;
}

Result<CalendarRecurrence, Error> decodeRecurrence(const QJsonValue& value)
{
    if (!value.isObject())
        return Error{QStringLiteral("a recurrence is not an object")};
    const auto object = value.toObject();
    FieldReader read(object);
    CalendarRecurrence r;
    r.id = read.text(QStringLiteral("id"));
    r.title = read.text(QStringLiteral("title"));
    r.rrule = read.text(QStringLiteral("rrule"));
    r.startTime = read.text(QStringLiteral("start_time"));
    r.durationMinutes = read.integer(QStringLiteral("duration_minutes"));
    r.participants = read.textList(QStringLiteral("participants"));
    r.department = read.optionalText(QStringLiteral("department"));
    r.tags = read.textList(QStringLiteral("tags"));
    r.source = read.enumeration(QStringLiteral("source"), &calendarEventSourceFromRaw);
    r.createdAt = read.dateTime(QStringLiteral("created_at"));
    r.expiresAt = read.optionalDateTime(QStringLiteral("expires_at"));
    if (read.failed())
        return read.error();
    r.unknownKeys = read.rest();
    return r;
}

QJsonObject encodeFilters(const CalendarFilters& filters)
{
    QJsonObject object = filters.unknownKeys;
    object.insert(QStringLiteral("show_routines"), filters.showRoutines);
    object.insert(QStringLiteral("show_proposed"), filters.showProposed);
    putOptional(object, QStringLiteral("department_filter"), filters.departmentFilter);
    if (filters.tagFilter)
        object.insert(QStringLiteral("tag_filter"), textArray(*filters.tagFilter));
    else
        object.remove(QStringLiteral("tag_filter"));
    return object;
}

QJsonObject encodeRecurrence(const CalendarRecurrence& r)
{
    QJsonObject object = r.unknownKeys;
    object.insert(QStringLiteral("id"), r.id);
    object.insert(QStringLiteral("title"), r.title);
    object.insert(QStringLiteral("rrule"), r.rrule);
    object.insert(QStringLiteral("start_time"), r.startTime);
    object.insert(QStringLiteral("duration_minutes"), r.durationMinutes);
    object.insert(QStringLiteral("participants"), textArray(r.participants));
    putOptional(object, QStringLiteral("department"), r.department);
    object.insert(QStringLiteral("tags"), textArray(r.tags));
    object.insert(QStringLiteral("source"), rawValue(r.source));
    object.insert(QStringLiteral("created_at"), isoDateTimeText(r.createdAt));
    if (r.expiresAt)
        object.insert(QStringLiteral("expires_at"), isoDateTimeText(*r.expiresAt));
    else
        object.remove(QStringLiteral("expires_at"));
    return object;
}

QByteArray pretty(const QJsonObject& object)
{
    // QJsonObject keeps its members sorted by key, so the output is too.
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

} // namespace

Result<QDateTime, CalendarDecodeError> readDateTime(const QJsonValue& value)
{
    const QString text = value.isString() ? value.toString() : value.toVariant().toString();
    if (value.isString())
        if (const auto date = readIsoDateTime(text, IsoFraction::allowed))
            return *date;
    return Error{QStringLiteral("Invalid date: ") + text};
}

Result<CalendarEvent, CalendarDecodeError> decodeEvent(const QJsonObject& object)
{
    FieldReader read(object);
    CalendarEvent e;
    e.id = read.text(QStringLiteral("id"));
    e.title = read.text(QStringLiteral("title"));
    e.start = read.dateTime(QStringLiteral("start"));
    e.end = read.dateTime(QStringLiteral("end"));
    e.durationMinutes = read.integer(QStringLiteral("duration_minutes"));
    e.participants = read.textList(QStringLiteral("participants"));
    e.topic = read.optionalText(QStringLiteral("topic"));
    e.outcome = read.optionalText(QStringLiteral("outcome"));
    e.department = read.optionalText(QStringLiteral("department"));
    e.project = read.optionalText(QStringLiteral("project"));
    e.tags = read.textList(QStringLiteral("tags"));
    e.source = read.enumeration(QStringLiteral("source"), &calendarEventSourceFromRaw);
    e.sourceAgent = read.optionalText(QStringLiteral("source_agent"));
    e.sourceRoutine = read.optionalText(QStringLiteral("source_routine"));
    e.status = read.enumeration(QStringLiteral("status"), &calendarEventStatusFromRaw);
    e.notes = read.optionalText(QStringLiteral("notes"));
    e.recurrenceId = read.optionalText(QStringLiteral("recurrence_id"));
    e.externalId = read.optionalText(QStringLiteral("external_id"));
    e.createdAt = read.dateTime(QStringLiteral("created_at"));
    e.updatedAt = read.dateTime(QStringLiteral("updated_at"));
    if (read.failed())
        return read.error();
    e.unknownKeys = read.rest();
    return e;
}

QJsonObject encodeEvent(const CalendarEvent& e)
{
    QJsonObject object = e.unknownKeys;
    object.insert(QStringLiteral("id"), e.id);
    object.insert(QStringLiteral("title"), e.title);
    object.insert(QStringLiteral("start"), isoDateTimeText(e.start));
    object.insert(QStringLiteral("end"), isoDateTimeText(e.end));
    object.insert(QStringLiteral("duration_minutes"), e.durationMinutes);
    object.insert(QStringLiteral("participants"), textArray(e.participants));
    putOptional(object, QStringLiteral("topic"), e.topic);
    putOptional(object, QStringLiteral("outcome"), e.outcome);
    putOptional(object, QStringLiteral("department"), e.department);
    putOptional(object, QStringLiteral("project"), e.project);
    object.insert(QStringLiteral("tags"), textArray(e.tags));
    object.insert(QStringLiteral("source"), rawValue(e.source));
    putOptional(object, QStringLiteral("source_agent"), e.sourceAgent);
    putOptional(object, QStringLiteral("source_routine"), e.sourceRoutine);
    object.insert(QStringLiteral("status"), rawValue(e.status));
    putOptional(object, QStringLiteral("notes"), e.notes);
    putOptional(object, QStringLiteral("recurrence_id"), e.recurrenceId);
    putOptional(object, QStringLiteral("external_id"), e.externalId);
    object.insert(QStringLiteral("created_at"), isoDateTimeText(e.createdAt));
    object.insert(QStringLiteral("updated_at"), isoDateTimeText(e.updatedAt));
    return object;
}

Result<CalendarDayFile, CalendarDecodeError> decodeDayFile(const QByteArray& bytes)
{
    if (auto day = CalendarDayFileReader::read(bytes))
        return std::move(*day);
    const auto parsed = parseObject(bytes);
    if (!parsed)
        return parsed.error();
    return decodeDayObject(parsed.value());
}

Result<CalendarDayFile, CalendarDecodeError> decodeDayObject(const QJsonObject& object)
{
    FieldReader read(object);
    CalendarDayFile day;
    day.date = read.text(QStringLiteral("date"));
    const auto events = read.raw(QStringLiteral("events"));
    if (read.failed())
        return read.error();
    if (!events.isArray())
        return Error{QStringLiteral("\"events\" is missing or not a list")};
    for (const auto& value : events.toArray()) {
        if (!value.isObject())
            return Error{QStringLiteral("an event is not an object")};
        auto event = decodeEvent(value.toObject());
        if (!event)
            return event.error();
        day.events.append(std::move(event.value()));
    }
    day.unknownKeys = read.rest();
    return day;
}

QByteArray encodeDayFile(const CalendarDayFile& day)
{
    QJsonObject object = day.unknownKeys;
    object.insert(QStringLiteral("date"), day.date);
    QJsonArray events;
    for (const auto& event : day.events)
        events.append(encodeEvent(event));
    object.insert(QStringLiteral("events"), events);
    return pretty(object);
}

Result<CalendarMeta, CalendarDecodeError> decodeMeta(const QByteArray& bytes)
{
    const auto parsed = parseObject(bytes);
    if (!parsed)
        return parsed.error();
    const QJsonObject& object = parsed.value();
    FieldReader read(object);
    CalendarMeta meta;
    meta.timezone = read.text(QStringLiteral("timezone"));
    const auto recurrences = read.raw(QStringLiteral("recurrences"));
    const auto filters = decodeFilters(read.raw(QStringLiteral("filters")));
    if (read.failed())
        return read.error();
    if (!filters)
        return filters.error();
    meta.filters = filters.value();
    if (!recurrences.isArray())
        return Error{QStringLiteral("\"recurrences\" is missing or not a list")};
    for (const auto& value : recurrences.toArray()) {
        auto recurrence = decodeRecurrence(value);
        if (!recurrence)
            return recurrence.error();
        meta.recurrences.append(std::move(recurrence.value()));
    }
    meta.unknownKeys = read.rest();
    return meta;
}

QByteArray encodeMeta(const CalendarMeta& meta)
{
    QJsonObject object = meta.unknownKeys;
    object.insert(QStringLiteral("timezone"), meta.timezone);
    QJsonArray recurrences;
    for (const auto& r : meta.recurrences)
        recurrences.append(encodeRecurrence(r));
    object.insert(QStringLiteral("recurrences"), recurrences);
    object.insert(QStringLiteral("filters"), encodeFilters(meta.filters));
    return pretty(object);
}

QString dayKey(const QDate& date)
{
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return {};
    return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
}

QString dayKey(const QDateTime& instant)
{
    if (!instant.isValid())
        return {};
    return dayKey(instant.toLocalTime().date());
}

} // namespace velmo::CalendarCodec
