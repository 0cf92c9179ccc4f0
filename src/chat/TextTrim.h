#pragma once
// The chat's trimming of typed text: spaces and tabs only, so a line break
// or any other character at either end stays.
#include <QString>

namespace velmo {

QString trimSpacesAndTabs(const QString& text);

} // namespace velmo
