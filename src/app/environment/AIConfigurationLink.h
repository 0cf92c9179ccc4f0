#pragma once
// What the environment uses of an agent tool's configuration service.
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velmo {

class AIConfigurationLink {
public:
    virtual ~AIConfigurationLink() = default;
    // The failure's description; none when the configuration is in order.
    virtual QCoro::Task<std::optional<QString>> verifyConfiguration() = 0;
};

} // namespace velmo
