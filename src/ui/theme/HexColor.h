#pragma once
// Reads a colour written as six hexadecimal digits ("#8B5CF6" or "8b5cf6").
// Stricter than QColor::fromString on purpose: no short, named or alpha forms.
#include <QColor>
#include <QStringView>
#include <optional>

namespace velmo {

// Trims the text, drops one leading '#', and needs exactly six hex digits;
// anything else gives none. The colour is opaque.
std::optional<QColor> colorFromHex(QStringView text);

} // namespace velmo
