#pragma once
// Numbers as other programs and files read them: a full stop as the decimal
// point whatever LC_NUMERIC says (Qt sets it from the user's locale, and
// printf-style formatting follows it).
#include <QString>

namespace velmo {

// `decimals` digits after the point, rounded as "%.*f" rounds in the C locale
// (7.25 -> "7.2", 7.45 -> "7.5").
QString fixedPointText(double value, int decimals);

// A file's size in mebibytes with one decimal, rounded: "0.9MB" for 943,718
// bytes (never "0MB" for a file that holds most of one).
QString megabytesText(qint64 bytes);

} // namespace velmo
