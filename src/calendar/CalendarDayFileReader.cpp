#include "calendar/CalendarDayFileReader.h"
#include "core/Iso8601.h"
#include <QVarLengthArray>
#include <string_view>

namespace velmo {

namespace {

// The event's keys, in the order of EventField.
enum class EventField {
    id, title, start, end, durationMinutes, participants, topic, outcome, department, project, tags, source,
    sourceAgent, sourceRoutine, status, notes, recurrenceId, externalId, createdAt, updatedAt
};
constexpr std::string_view kEventKeys[] = {
    "id", "title", "start", "end", "duration_minutes", "participants", "topic", "outcome", "department",
    "project", "tags", "source", "source_agent", "source_routine", "status", "notes", "recurrence_id",
    "external_id", "created_at", "updated_at"};

constexpr qsizetype kMaxWholeNumberDigits = 15;

constexpr quint32 fieldBit(EventField field) { return 1u << int(field); }

constexpr quint32 kRequiredEventFields = fieldBit(EventField::id) | fieldBit(EventField::title)
    | fieldBit(EventField::start) | fieldBit(EventField::end) | fieldBit(EventField::durationMinutes)
    | fieldBit(EventField::participants) | fieldBit(EventField::tags) | fieldBit(EventField::source)
    | fieldBit(EventField::status) | fieldBit(EventField::createdAt) | fieldBit(EventField::updatedAt);

std::string_view viewOf(QByteArrayView bytes) { return {bytes.data(), size_t(bytes.size())}; }

int eventFieldOf(QByteArrayView key)
{
    for (int field = 0; field < int(std::size(kEventKeys)); ++field) {
        if (viewOf(key) == kEventKeys[field])
            return field;
    }
    return -1;
}

bool isNoncharacter(char32_t code) { return (code >= 0xFDD0 && code <= 0xFDEF) || (code & 0xFFFE) == 0xFFFE; }

// Well-formed UTF-8 of characters any JSON parser takes: no overlong forms,
// surrogates or noncharacters (the general decoder is left to judge those).
bool isPlainUtf8(QByteArrayView bytes)
{
    const auto* s = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        const uchar lead = s[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        char32_t code = 0, least = 0;
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2, code = lead & 0x1F, least = 0x80;
        else if ((lead & 0xF0) == 0xE0)
            length = 3, code = lead & 0x0F, least = 0x800;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4, code = lead & 0x07, least = 0x10000;
        else
            return false;
        if (i + length > size)
            return false;
        for (int k = 1; k < length; ++k) {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (s[i + k] & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) || isNoncharacter(code))
            return false;
        i += length;
    }
    return true;
}

bool appendUtf8(QString& text, QByteArrayView bytes)
{
    if (!isPlainUtf8(bytes))
        return false;
    text += QString::fromUtf8(bytes);
    return true;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The character of a \uXXXX escape at `at`; nothing for a surrogate, NUL or
// noncharacter, which the general decoder judges.
std::optional<QChar> escapedCharacter(QByteArrayView bytes, qsizetype at)
{
    if (at + 6 > bytes.size())
        return std::nullopt;
    char32_t code = 0;
    for (qsizetype i = at + 2; i < at + 6; ++i) {
        const int digit = hexValue(bytes[i]);
        if (digit < 0)
            return std::nullopt;
        code = code * 16 + char32_t(digit);
    }
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF) || isNoncharacter(code))
        return std::nullopt;
    return QChar(char16_t(code));
}

std::optional<QChar> simpleEscape(char c)
{
    switch (c) {
    case '"': return QChar(u'"');
    case '\\': return QChar(u'\\');
    case '/': return QChar(u'/');
    case 'b': return QChar(u'\b');
    case 'f': return QChar(u'\f');
    case 'n': return QChar(u'\n');
    case 'r': return QChar(u'\r');
    case 't': return QChar(u'\t');
    default: return std::nullopt;
    }
}

} // namespace

std::optional<CalendarDayFile> CalendarDayFileReader::read(QByteArrayView bytes)
{
    CalendarDayFileReader reader(bytes);
    CalendarDayFile day;
    if (!reader.readDay(day) || !reader.atEnd())
        return std::nullopt;
    return day;
}

bool CalendarDayFileReader::readDay(CalendarDayFile& day)
{
    if (!take('{'))
        return false;
    bool hasDate = false, hasEvents = false;
    do {
        QByteArrayView key;
        if (!readKey(key))
            return false;
        if (viewOf(key) == "date" && !hasDate) {
            hasDate = true;
            if (!readText(day.date))
                return false;
        } else if (viewOf(key) == "events" && !hasEvents) {
            hasEvents = true;
            if (!readList(day.events, &CalendarDayFileReader::readEvent))
                return false;
        } else {
            return false;
        }
    } while (take(','));
    return take('}') && hasDate && hasEvents;
}

bool CalendarDayFileReader::readEvent(CalendarEvent& event)
{
    if (!take('{') || take('}'))
        return false;
    quint32 seen = 0;
    do {
        QByteArrayView key;
        if (!readKey(key))
            return false;
        const int field = eventFieldOf(key);
        if (field < 0 || (seen & fieldBit(EventField(field))))
            return false;
        seen |= fieldBit(EventField(field));
        if (!readEventField(field, event))
            return false;
    } while (take(','));
    return take('}') && (seen & kRequiredEventFields) == kRequiredEventFields;
}

bool CalendarDayFileReader::readEventField(int field, CalendarEvent& e)
{
    switch (EventField(field)) {
    case EventField::id: return readText(e.id);
    case EventField::title: return readText(e.title);
    case EventField::start: return readDateTime(e.start);
    case EventField::end: return readDateTime(e.end);
    case EventField::durationMinutes: return readWholeNumber(e.durationMinutes);
    case EventField::participants: return readList(e.participants, &CalendarDayFileReader::readText);
    case EventField::topic: return readOptionalText(e.topic);
    case EventField::outcome: return readOptionalText(e.outcome);
    case EventField::department: return readOptionalText(e.department);
    case EventField::project: return readOptionalText(e.project);
    case EventField::tags: return readList(e.tags, &CalendarDayFileReader::readText);
    case EventField::source: return readEnumeration(e.source, &calendarEventSourceFromRaw);
    case EventField::sourceAgent: return readOptionalText(e.sourceAgent);
    case EventField::sourceRoutine: return readOptionalText(e.sourceRoutine);
    case EventField::status: return readEnumeration(e.status, &calendarEventStatusFromRaw);
    case EventField::notes: return readOptionalText(e.notes);
    case EventField::recurrenceId: return readOptionalText(e.recurrenceId);
    case EventField::externalId: return readOptionalText(e.externalId);
    case EventField::createdAt: return readDateTime(e.createdAt);
    case EventField::updatedAt: return readDateTime(e.updatedAt);
    }
    return false;
}

bool CalendarDayFileReader::readKey(QByteArrayView& key)
{
    bool escaped = false, ascii = true;
    return readStringBytes(key, escaped, ascii) && !escaped && take(':');
}

bool CalendarDayFileReader::readText(QString& text)
{
    QByteArrayView bytes;
    bool escaped = false, ascii = true;
    if (!readStringBytes(bytes, escaped, ascii))
        return false;
    if (escaped)
        return unescape(bytes, text);
    if (!ascii) {
        text.clear();
        return appendUtf8(text, bytes);
    }
    text = QString::fromLatin1(bytes);
    return true;
}

bool CalendarDayFileReader::readOptionalText(std::optional<QString>& text)
{
    if (takeNull()) {
        text.reset();
        return true;
    }
    QString value;
    if (!readText(value))
        return false;
    text = std::move(value);
    return true;
}

bool CalendarDayFileReader::readAsciiText(QVarLengthArray<char16_t, 32>& text)
{
    QByteArrayView bytes;
    bool escaped = false, ascii = true;
    if (!readStringBytes(bytes, escaped, ascii) || escaped || !ascii)
        return false;
    text.resize(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        text[i] = char16_t(uchar(bytes[i]));
    return true;
}

bool CalendarDayFileReader::readDateTime(QDateTime& date)
{
    QVarLengthArray<char16_t, 32> text;
    if (!readAsciiText(text))
        return false;
    const auto read = readIsoDateTime(QStringView(text.data(), text.size()), IsoFraction::allowed);
    if (!read)
        return false;
    date = *read;
    return true;
}

// An integer without fraction or exponent, of at most 15 digits: exactly the
// value the general decoder reads through a double. Digits are not summed
// past that, so a long run cannot overflow.
bool CalendarDayFileReader::readWholeNumber(qint64& number)
{
    skipSpace();
    const bool negative = m_at < m_end && *m_at == '-';
    if (negative)
        ++m_at;
    const char* first = m_at;
    qint64 value = 0;
    for (; m_at < m_end && *m_at >= '0' && *m_at <= '9'; ++m_at) {
        if (m_at - first == kMaxWholeNumberDigits)
            return false; // a longer number is the general decoder's to read
        value = value * 10 + (*m_at - '0');
    }
    const qsizetype digits = m_at - first;
    if (digits == 0 || (*first == '0' && digits > 1))
        return false;
    number = negative ? -value : value;
    return true;
}

template <typename Enum>
bool CalendarDayFileReader::readEnumeration(Enum& value, std::optional<Enum> (*fromRaw)(QStringView))
{
    QVarLengthArray<char16_t, 32> raw;
    if (!readAsciiText(raw))
        return false;
    const std::optional<Enum> parsed = fromRaw(QStringView(raw.data(), raw.size()));
    if (!parsed)
        return false;
    value = *parsed;
    return true;
}

bool CalendarDayFileReader::readStringBytes(QByteArrayView& bytes, bool& escaped, bool& ascii)
{
    if (!take('"'))
        return false;
    const char* begin = m_at;
    for (; m_at < m_end; ++m_at) {
        const uchar c = uchar(*m_at);
        if (c == '"') {
            bytes = QByteArrayView(begin, m_at);
            ++m_at;
            return true;
        }
        if (c < 0x20)
            return false;
        if (c >= 0x80)
            ascii = false;
        if (c == '\\') {
            escaped = true;
            if (++m_at == m_end) // the escaped character never ends the string
                return false;
        }
    }
    return false;
}

bool CalendarDayFileReader::unescape(QByteArrayView bytes, QString& text)
{
    text.clear();
    text.reserve(bytes.size());
    qsizetype run = 0; // where the bytes since the last escape begin
    for (qsizetype i = 0; i < bytes.size();) {
        if (bytes[i] != '\\') {
            ++i;
            continue;
        }
        if (!appendUtf8(text, bytes.sliced(run, i - run)))
            return false;
        const char kind = bytes[i + 1];
        const std::optional<QChar> c = kind == 'u' ? escapedCharacter(bytes, i) : simpleEscape(kind);
        if (!c)
            return false;
        text += *c;
        i += kind == 'u' ? 6 : 2;
        run = i;
    }
    return appendUtf8(text, bytes.sliced(run));
}

bool CalendarDayFileReader::take(char c)
{
    skipSpace();
    if (m_at == m_end || *m_at != c)
        return false;
    ++m_at;
    return true;
}

bool CalendarDayFileReader::takeNull()
{
    skipSpace();
    if (m_end - m_at < 4 || viewOf(QByteArrayView(m_at, 4)) != "null")
        return false;
    m_at += 4;
    return true;
}

void CalendarDayFileReader::skipSpace()
{
    while (m_at < m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
        ++m_at;
}

bool CalendarDayFileReader::atEnd()
{
    skipSpace();
    return m_at == m_end;
}

} // namespace velmo
