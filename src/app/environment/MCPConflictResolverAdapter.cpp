#include "app/environment/MCPConflictResolverAdapter.h"

namespace velmo {

namespace {

MCPConflictChoice choiceOf(bool velmoOnly)
{
    return velmoOnly ? MCPConflictChoice::velmoOnly : MCPConflictChoice::merge;
}

// Any other value (none, or one that did not come from detection) is no conflict.
std::optional<MCPConflict> conflictOf(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<MCPConflict>())
        return std::nullopt;
    return value.value<MCPConflict>();
}

} // namespace

MCPConflictResolverAdapter::MCPConflictResolverAdapter(SettingsStore& settings)
    : m_service(settings)
{
}

std::optional<QVariant> MCPConflictResolverAdapter::detectMCPConflict(const QString& projectFolder)
{
    const std::optional<MCPConflict> conflict = m_service.detectMCPConflict(projectFolder);
    if (!conflict)
        return std::nullopt;
    return QVariant::fromValue(*conflict);
}

std::optional<bool> MCPConflictResolverAdapter::savedMCPConflictChoice(const QVariant& value)
{
    const std::optional<MCPConflict> conflict = conflictOf(value);
    const std::optional<MCPConflictChoice> choice = conflict ? m_service.savedMCPConflictChoice(*conflict) : std::nullopt;
    if (!choice)
        return std::nullopt;
    return *choice == MCPConflictChoice::velmoOnly;
}

void MCPConflictResolverAdapter::resolveMCPConflict(const QVariant& value, bool velmoOnly)
{
    if (const std::optional<MCPConflict> conflict = conflictOf(value))
        m_service.resolveMCPConflict(*conflict, choiceOf(velmoOnly));
}

void MCPConflictResolverAdapter::saveMCPConflictChoice(bool velmoOnly, const QVariant& value)
{
    if (const std::optional<MCPConflict> conflict = conflictOf(value))
        m_service.saveMCPConflictChoice(choiceOf(velmoOnly), *conflict);
}

} // namespace velmo
