#include "agents/providers/AIServiceProtocol.h"

namespace velmo {

QCoro::Task<AIServiceFailure> AIServiceProtocol::startWithDefaultOptions(std::optional<QString> resumeSessionId,
                                                                         QString workingDirectory,
                                                                         bool allowAllPermissions)
{
    co_return co_await start(std::move(resumeSessionId), std::move(workingDirectory), allowAllPermissions,
                             AISessionOptions::defaults());
}

} // namespace velmo
