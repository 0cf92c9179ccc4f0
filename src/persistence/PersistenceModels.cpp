#include "persistence/PersistenceModels.h"

#include "persistence/ModelRegistry.h"
#include "persistence/PersistedAgentSession.h"
#include "persistence/PersistedAnalysisTab.h"
#include "persistence/PersistedDraft.h"
#include "persistence/PersistedMessage.h"
#include "persistence/PersistedSession.h"
#include "persistence/PersistedWait.h"
#include "persistence/SavedCollection.h"
#include "persistence/SavedHookFormula.h"
#include "persistence/SavedPost.h"

namespace velmo {

void registerPersistenceModels(ModelRegistry& registry)
{
    registry.add(PersistedDraft::modelSchema());
    registry.add(PersistedSession::modelSchema());
    registry.add(PersistedMessage::modelSchema());
    registry.add(PersistedAgentSession::modelSchema());
    registry.add(PersistedWait::modelSchema());
    registry.add(PersistedAnalysisTab::modelSchema());
    registry.add(SavedHookFormula::modelSchema());
    registry.add(SavedPost::modelSchema());
    registry.add(SavedCollection::modelSchema());
}

} // namespace velmo
