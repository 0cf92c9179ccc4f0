#pragma once
// Reads a day file straight from its bytes into events, without building a
// JSON document first, for the files as the app and its peers write them:
// the known keys only, each once, their values of the expected types. Any
// other file (unknown keys to keep, a fault to describe, rare escapes) comes
// back as nothing, and the general decoder reads it; whatever this reader
// returns is what that decoder would return.
#include "calendar/CalendarMeta.h"
#include <QByteArrayView>
#include <QVarLengthArray>
#include <optional>

namespace velmo {

class CalendarDayFileReader {
public:
    static std::optional<CalendarDayFile> read(QByteArrayView bytes);

private:
    explicit CalendarDayFileReader(QByteArrayView bytes) : m_at(bytes.begin()), m_end(bytes.end()) {}

    bool readDay(CalendarDayFile& day);
    bool readEvent(CalendarEvent& event);
    bool readEventField(int field, CalendarEvent& event);

    // A key without escapes, up to its colon.
    bool readKey(QByteArrayView& key);
    bool readText(QString& text);
    bool readOptionalText(std::optional<QString>& text);
    bool readDateTime(QDateTime& date);
    bool readWholeNumber(qint64& number);
    // A list of items each read by `readItem`, appended in order.
    template <typename Item>
    bool readList(QList<Item>& list, bool (CalendarDayFileReader::*readItem)(Item&))
    {
        if (!take('['))
            return false;
        if (take(']'))
            return true;
        do {
            Item item;
            if (!(this->*readItem)(item))
                return false;
            list.append(std::move(item));
        } while (take(','));
        return take(']');
    }
    template <typename Enum>
    bool readEnumeration(Enum& value, std::optional<Enum> (*fromRaw)(QStringView));
    // A string of plain ASCII without escapes, widened for the parsers of
    // dates and names; false for any other, which the general decoder reads.
    bool readAsciiText(QVarLengthArray<char16_t, 32>& text);

    // A string's raw bytes between its quotes, whether they hold escapes or
    // other than ASCII; false for a string this reader leaves alone.
    bool readStringBytes(QByteArrayView& bytes, bool& escaped, bool& ascii);
    static bool unescape(QByteArrayView bytes, QString& text);

    bool take(char c);
    bool takeNull();
    void skipSpace();
    bool atEnd();

    const char* m_at;
    const char* m_end;
};

} // namespace velmo
