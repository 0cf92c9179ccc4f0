#pragma once
// Attribute `pattern` constraints come from agents and template files: each is
// compiled once (when its type is validated for registration, or on first use)
// and run with the regular-expression wrapper's match limit.
#include "platform/BoundedRegex.h"

#include <QHash>
#include <QMutex>
#include <optional>

namespace velmo {

class PatternCache {
public:
    static PatternCache& shared();

    // Compiles the pattern unless it is already known.
    void prepare(const QString& pattern);
    // A case-sensitive search anywhere in the text. A pattern that does not
    // compile, and a search that runs into the match limit, find nothing.
    bool search(const QString& pattern, const QString& text);

private:
    static constexpr qsizetype kMaxEntries = 4096;

    std::optional<BoundedRegex> compiled(const QString& pattern);

    QMutex m_mutex;
    QHash<QString, std::optional<BoundedRegex>> m_patterns;
};

} // namespace velmo
