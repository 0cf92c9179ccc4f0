#pragma once
// The eight stored classes of chat, agent sessions, analysis tabs and the
// content library, registered in their schema order (the memory classes
// follow them).
namespace velmo {

class ModelRegistry;
void registerPersistenceModels(ModelRegistry& registry);

} // namespace velmo
