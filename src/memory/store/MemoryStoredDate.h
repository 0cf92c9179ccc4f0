#pragma once
// A date column of the memory tables as a date: the store's own form is read
// straight from the row's bytes (large reads decode many dates); any other
// ISO 8601 text, as older writers left it, goes through Qt's parser.
#include <QByteArrayView>
#include <QDateTime>

namespace velmo {

QDateTime memoryStoredDate(QByteArrayView utf8);

} // namespace velmo
