#pragma once
// The per-tool command builder: the tool's argument list and its input lines.
// Commands are argument lists (program word first), never shell text.
#include "model/AISessionOptions.h"
#include <QByteArray>
#include <QStringList>
#include <optional>

namespace velmo {

class AICommandBuilder {
public:
    virtual ~AICommandBuilder() = default;
    virtual AIProvider provider() const = 0;
    // The program and arguments that print the tool's full path ("which claude").
    virtual QStringList installationCheckCommand() const = 0;
    // The whole command, beginning with the program word.
    virtual QStringList buildCommand(const std::optional<QString>& resumeSessionId, bool allowAllPermissions,
                                     const AISessionOptions& options) const = 0;
    // One JSON document for one user turn, without a line end; none when the
    // tool takes no input lines.
    virtual std::optional<QByteArray> buildMessageInput(const QString& text) const = 0;
    virtual std::optional<QByteArray> buildToolResultInput(const QString& toolUseId, const QString& content,
                                                           bool isError) const = 0;
};

} // namespace velmo
