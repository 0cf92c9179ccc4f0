#pragma once
// A short title for a new thread from its first user message, by one one-shot
// Claude Code run (none for Codex threads). Every failure yields no title.
#include "agents/providers/OneShotRunner.h"
#include "model/AIProvider.h"

#include <optional>

namespace velmo {

class ThreadTitleGenerator {
public:
    explicit ThreadTitleGenerator(OneShotRunner runner = OneShotRunner());

    QCoro::Task<std::optional<QString>> generateThreadTitle(AIProvider provider, QString firstMessage,
                                                            QString workingDirectory) const;
    // The prompt for a first message: the fixed request and at most 800 characters.
    static QString titlePrompt(const QString& firstMessage);
    // The first non-empty line without quotes, closing punctuation and blanks, at most 50 characters.
    static std::optional<QString> cleanGeneratedTitle(const QString& output);

private:
    OneShotRunner m_runner;
};

} // namespace velmo
