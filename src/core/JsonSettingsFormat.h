#pragma once
// QSettings storage format: one flat JSON object whose values keep their types.
// Byte arrays and dates, which JSON lacks, are written as {"$data": base64} and
// {"$date": ISO 8601}.
#include <QSettings>

namespace velmo::JsonSettingsFormat {

QSettings::Format format();

// QSettings reads "/" and "\" in keys as group separators; stored keys are
// escaped on the way in and written verbatim to the file.
QString escapeKey(const QString& key);
QString unescapeKey(const QString& key);

QJsonValue toJson(const QVariant& value);
QVariant fromJson(const QJsonValue& value);

} // namespace velmo::JsonSettingsFormat
