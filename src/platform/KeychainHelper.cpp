#include "platform/KeychainHelper.h"

#include "platform/SecretStore.h"

namespace velmo {

void KeychainHelper::deleteAll() { SecretStore::shared().deleteAll(); }

} // namespace velmo
