#pragma once
// Linux refuses a single command-line argument over 128 KiB, so a prompt
// longer than this goes to the tool on its standard input instead.
#include <QString>

namespace velmo {

constexpr qsizetype kMaxPromptArgumentBytes = 100 * 1024;

inline bool promptNeedsStdin(const QString& prompt)
{
    return prompt.size() * 3 > kMaxPromptArgumentBytes && prompt.toUtf8().size() > kMaxPromptArgumentBytes;
}

} // namespace velmo
