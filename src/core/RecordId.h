#pragma once
// Random (version 4) UUIDs for the ids of records and messages.
#include <QString>
#include <QUuid>

namespace velmo {

// Drawn from the app's seeded generator rather than the system's entropy
// source: ids must be unique, not secret, and where the system source is a
// hardware instruction each draw can cost more than parsing a line of output.
QUuid newRecordUuid();

// The id as text without braces, in lower or upper case.
QString newRecordIdText(bool upperCase);

} // namespace velmo
