#pragma once
// The lowest layer of the memory graph's schema: the types every installation
// has before any template or agent adds one.
#include "memory/ontology/Ontology.h"

namespace velmo::BuiltInCoreOntology {

inline const QString version = QStringLiteral("1.0.0");
inline const QString layerId = QStringLiteral("builtin");

// A fresh layer; the clock is read once and that moment is every addedAt in it.
Ontology ontology();

} // namespace velmo::BuiltInCoreOntology
