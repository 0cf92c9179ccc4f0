#pragma once
// One tool run as the chat lists it among its active tool calls.
#include "model/ChatEnums.h"

#include <QString>
#include <optional>

namespace velmo {

struct ToolExecution {
    QString id;
    QString toolName;
    QString description;
    ToolCallStatus status = ToolCallStatus::pending;
    std::optional<QString> result;

    friend bool operator==(const ToolExecution&, const ToolExecution&) = default;
};

} // namespace velmo
