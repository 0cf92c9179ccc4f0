#include "memory/ontology/PatternCache.h"

namespace velmo {

PatternCache& PatternCache::shared()
{
    static PatternCache cache;
    return cache;
}

void PatternCache::prepare(const QString& pattern)
{
    compiled(pattern);
}

bool PatternCache::search(const QString& pattern, const QString& text)
{
    const std::optional<BoundedRegex> regex = compiled(pattern);
    return regex && regex->matchesAnywhere(text);
}

std::optional<BoundedRegex> PatternCache::compiled(const QString& pattern)
{
    QMutexLocker lock(&m_mutex);
    const auto found = m_patterns.constFind(pattern);
    if (found != m_patterns.constEnd())
        return found.value();
    if (m_patterns.size() >= kMaxEntries)
        m_patterns.clear();
    auto result = BoundedRegex::compile(pattern);
    std::optional<BoundedRegex> regex;
    if (result)
        regex = result.value();
    m_patterns.insert(pattern, regex);
    return regex;
}

} // namespace velmo
