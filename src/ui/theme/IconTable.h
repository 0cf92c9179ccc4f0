#pragma once
// The app's symbol names (the names views and services use for a picture,
// such as "doc.on.doc" or "checkmark.circle.fill") mapped onto the bundled
// lucide icon set. Filled and outlined variants of a symbol share one lucide
// icon: the set has outlines only.
#include <QList>
#include <QString>

namespace velmo {

struct IconTableEntry {
    const char* symbol;
    const char* lucide;
};

// Every mapped symbol, sorted by symbol name.
const QList<IconTableEntry>& iconTable();

// The lucide icon drawn for `symbolName`; empty when the name is not mapped.
QString lucideIconName(const QString& symbolName);

// Where the embedded SVG of a lucide icon lives (":/icons/lucide/<name>.svg").
QString lucideResourcePath(const QString& lucideName);

// The embedded licence of the icon set.
QString lucideLicensePath();

} // namespace velmo
