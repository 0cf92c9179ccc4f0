#include "platform/FontconfigPreload.h"

#include <fontconfig/fontconfig.h>

#include <thread>

namespace velmo {

void preloadFontconfig()
{
    std::thread([] { FcInit(); }).detach();
}

} // namespace velmo
