#pragma once
// Regular expressions that may come from agents or files: compiled once, run
// with a match limit (running into it counts as no match), and whole-text
// matches anchored so that a trailing line break never passes.
#include "core/Result.h"

#include <QString>
#include <memory>

namespace velmo {

enum class RegexError { invalidPattern, patternTooLong };
QString describe(RegexError error);

class BoundedRegex {
public:
    static constexpr qsizetype kMaxPatternLength = 1000;
    static constexpr uint32_t kMatchLimit = 100000;

    static Result<BoundedRegex, RegexError> compile(const QString& pattern);

    // True when the whole text matches (no implicit allowance for a final "\n").
    bool matchesWhole(const QString& text) const;
    // True when the pattern matches anywhere in the text.
    bool matchesAnywhere(const QString& text) const;
    QString pattern() const { return m_pattern; }

private:
    struct Compiled;
    BoundedRegex(QString pattern, std::shared_ptr<Compiled> compiled);
    bool run(const QString& text, bool whole) const;

    QString m_pattern;
    std::shared_ptr<Compiled> m_compiled;
};

} // namespace velmo
