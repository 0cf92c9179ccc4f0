#pragma once
// Version texts that come from a release server end up inside download
// addresses and settings keys; only plain dotted versions may go there.
#include <QString>

namespace velmo {

// Digits in one to four dotted groups, optionally followed by "-" and a
// prerelease tag of letters, digits and dots ("1.2.3", "0.46.0-alpha.2").
bool isSafeVersionText(const QString& text);

} // namespace velmo
