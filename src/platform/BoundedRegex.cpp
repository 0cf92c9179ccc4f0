#include "platform/BoundedRegex.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

namespace velmo {

struct BoundedRegex::Compiled {
    pcre2_code* code = nullptr;
    ~Compiled() { pcre2_code_free(code); }
};

QString describe(RegexError error)
{
    switch (error) {
    case RegexError::invalidPattern: return QStringLiteral("Invalid regular expression");
    case RegexError::patternTooLong: return QStringLiteral("Regular expression is too long");
    }
    return {};
}

BoundedRegex::BoundedRegex(QString pattern, std::shared_ptr<Compiled> compiled)
    : m_pattern(std::move(pattern))
    , m_compiled(std::move(compiled))
{
}

Result<BoundedRegex, RegexError> BoundedRegex::compile(const QString& pattern)
{
    if (pattern.size() > kMaxPatternLength)
        return RegexError::patternTooLong;
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()), PCRE2_SIZE(pattern.size()),
        PCRE2_UTF | PCRE2_UCP | PCRE2_DOLLAR_ENDONLY, &errorCode, &errorOffset, nullptr);
    if (!code)
        return RegexError::invalidPattern;
    auto compiled = std::make_shared<Compiled>();
    compiled->code = code;
    return BoundedRegex(pattern, compiled);
}

bool BoundedRegex::matchesWhole(const QString& text) const { return run(text, true); }
bool BoundedRegex::matchesAnywhere(const QString& text) const { return run(text, false); }

bool BoundedRegex::run(const QString& text, bool whole) const
{
    pcre2_match_context* context = pcre2_match_context_create(nullptr);
    pcre2_set_match_limit(context, kMatchLimit);
    pcre2_set_depth_limit(context, kMatchLimit / 10);
    pcre2_match_data* data = pcre2_match_data_create_from_pattern(m_compiled->code, nullptr);
    const uint32_t options = whole ? (PCRE2_ANCHORED | PCRE2_ENDANCHORED) : 0;
    const int rc = pcre2_match(m_compiled->code, reinterpret_cast<PCRE2_SPTR>(text.utf16()), PCRE2_SIZE(text.size()), 0,
        options, data, context);
    pcre2_match_data_free(data);
    pcre2_match_context_free(context);
    return rc >= 0; // limits and errors count as no match
}

} // namespace velmo
