// Calendar day and meta files written by agents and other programs.
#include "FuzzTarget.h"
#include "calendar/CalendarCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace velmo;
    const QByteArray bytes = fuzz::bytesOf(data, size);
    if (const auto day = CalendarCodec::decodeDayFile(bytes)) {
        // What the app writes back reads again as the same events.
        const auto again = CalendarCodec::decodeDayFile(CalendarCodec::encodeDayFile(day.value()));
        fuzz::require(bool(again), "a written day file reads again");
        fuzz::require(again.value().events.size() == day.value().events.size(), "no event is lost on rewrite");
        for (qsizetype i = 0; i < day.value().events.size(); ++i)
            fuzz::require(again.value().events.at(i).id == day.value().events.at(i).id, "events keep their order");
    }
    if (const auto meta = CalendarCodec::decodeMeta(bytes)) {
        const auto again = CalendarCodec::decodeMeta(CalendarCodec::encodeMeta(meta.value()));
        fuzz::require(bool(again), "a written meta file reads again");
        fuzz::require(again.value().recurrences == meta.value().recurrences, "recurrences survive a rewrite");
    }
    return 0;
}
