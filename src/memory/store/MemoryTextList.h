#pragma once
// The stored form of the records' text lists (labels, affected ids): a
// compact JSON array of strings.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace velmo {

QString memoryTextListJSON(const QStringList& items);
// The texts of a stored list; what is not text reads as an empty text, and
// bytes that are not a JSON array as no texts at all.
QStringList memoryTextListFrom(QByteArrayView json);
// How many texts memoryTextListFrom reads, without making them.
qsizetype memoryTextListSize(QByteArrayView json);

} // namespace velmo
