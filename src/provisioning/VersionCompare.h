#pragma once
// Orders dotted version texts: numeric pieces, missing pieces count as 0, text
// after the first "-" marks a prerelease, and a release beats a prerelease on a tie.
#include <QString>

namespace velmo {

// -1 when a orders before b, 0 when equal, 1 when after. Accepts any text.
int compareVersions(const QString& a, const QString& b);

} // namespace velmo
