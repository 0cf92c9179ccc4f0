#include "rendering/highlight/CodeHighlighter.h"

namespace velmo {

HighlightedCode HighlightedCode::plain(const QString& code)
{
    return HighlightedCode{code, {}, false};
}

} // namespace velmo
