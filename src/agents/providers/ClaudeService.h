#pragma once
// The agent service of Claude Code: the agent process base with the Claude
// command builder and output parser. One long-lived `claude` process per
// thread; turns and tool results go in as JSON lines.
#include "agents/providers/BaseAIService.h"
#include "agents/providers/ClaudeCommandBuilder.h"
#include "agents/providers/ClaudeMessageParser.h"

namespace velmo {

class ClaudeService final : public BaseAIService {
    Q_OBJECT
public:
    using BaseAIService::BaseAIService;
    AIProvider provider() const override { return AIProvider::claude; }
    const AICommandBuilder& commandBuilder() const override { return m_builder; }
    const AIMessageParser& messageParser() const override { return m_parser; }

private:
    ClaudeCommandBuilder m_builder;
    ClaudeMessageParser m_parser;
};

} // namespace velmo
