#pragma once
// A type's colour in the current style's twelve-colour graph palette: the
// assigned slot when the assignments name the type, else a djb2 hash of its
// name, so a type looks the same in the graph, list rows and ontology views.
#include "core/PanelLayout.h"

#include <QColor>
#include <QHash>
#include <QString>

namespace velmo {

// The palette slot: assigned slot modulo 12 when `assignments` holds the name,
// else djb2 of the UTF-8 name modulo 12.
int memoryTypeSlot(const QString& typeName, const QHash<QString, int>& assignments = {});
QColor memoryTypeColor(const QString& typeName, LayoutStyle style, const QHash<QString, int>& assignments = {});

} // namespace velmo
