#pragma once
// A count followed by its noun: "1 run", "2 runs", "0 runs".
#include <QString>

namespace velmo {

// The singular for exactly 1, the plural for every other count (0 and negatives
// included). Without `plural` it is `singular` + "s"; irregular nouns pass theirs
// ("entity", "entities"). The count is plain decimal, never grouped by locale.
QString countedNoun(qint64 count, const QString& singular, const QString& plural = {});

} // namespace velmo
