#include "model/AISessionOptions.h"

namespace velmo {

const AISessionOptions& AISessionOptions::defaults()
{
    static const AISessionOptions options;
    return options;
}

} // namespace velmo
