#pragma once
// The memory views' two date texts, both in the user's locale and local time:
// detail rows and attribute values show the numeric date with a four-digit
// year and the short time ("5/14/2025, 3:07 PM" in US English); list and
// audit rows show the abbreviated date and the short time ("May 14, 2025
// 3:07 PM"). Every date the views show is made here, never by QML.
#include <QDateTime>
#include <QString>

namespace velmo {

QString shortDateTimeText(const QDateTime& time);
QString abbreviatedDateTimeText(const QDateTime& time);

} // namespace velmo
