#include "agents/providers/types/AISessionOptions.h"

namespace velmo {

const AISessionOptions& AISessionOptions::defaults()
{
    static const AISessionOptions options;
    return options;
}

} // namespace velmo
