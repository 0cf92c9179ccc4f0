#include "platform/FileOpener.h"

namespace velmo {

namespace {
std::function<void(const QString&)>& handler()
{
    static std::function<void(const QString&)> instance;
    return instance;
}
} // namespace

void FileOpener::setHandler(std::function<void(const QString& path)> h) { handler() = std::move(h); }

bool FileOpener::open(const QString& path)
{
    if (!handler())
        return false;
    handler()(path);
    return true;
}

} // namespace velmo
