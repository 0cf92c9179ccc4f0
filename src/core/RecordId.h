#pragma once
// UUIDs for the ids of records and messages: random (version 4), or
// time-ordered (version 7) where the ids are keys of a growing index.
#include <QString>
#include <QUuid>

namespace velmo {

// Drawn from the app's seeded generator rather than the system's entropy
// source: ids must be unique, not secret, and where the system source is a
// hardware instruction each draw can cost more than parsing a line of output.
QUuid newRecordUuid();

// The id as text without braces, in lower or upper case.
QString newRecordIdText(bool upperCase);

// A time-ordered (version 7) UUID as text: ids made one after another sort
// one after another, so a store's index on them grows at its end instead of
// touching a random page per insert.
QString newTimeOrderedIdText(bool upperCase);

} // namespace velmo
