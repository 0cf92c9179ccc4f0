#pragma once
// Language names as written after a code fence, turned into the names the
// highlighter bundle knows.
#include <QHash>
#include <QString>

namespace velmo {

// Lower-cased, with the few common spellings mapped to the bundle's names
// ("tsx" -> "typescript", "sh" -> "bash", "dockerfile" -> "docker", ...).
// No language, blanks and the word "none" all mean no language (empty).
QString normalizedLanguage(const QString& language);
// The spellings mapped to other names, lower-case, each to its bundle name.
const QHash<QString, QString>& languageAliases();

} // namespace velmo
