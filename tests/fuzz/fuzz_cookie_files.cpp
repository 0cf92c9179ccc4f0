// The cookie file the browser extension exports: decoded all or nothing, and
// each cookie made into the browser's own.
#include "FuzzTarget.h"
#include "bridge/ExportedCookieFile.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace velmo;
    const auto file = ExportedCookieFile::decode(fuzz::bytesOf(data, size));
    if (!file)
        return 0;
    for (const ChromeCookie& source : file.value().cookies) {
        const auto cookie = makeNetworkCookie(source);
        if (!cookie)
            continue;
        const bool expires = source.expirationDate && *source.expirationDate > 0 && std::isfinite(*source.expirationDate);
        // A dated cookie never turns into one that lives for ever.
        fuzz::require(cookie->isSessionCookie() == !expires, "a dated cookie keeps an expiry",
                      QByteArray::number(source.expirationDate.value_or(0)));
        if (expires)
            fuzz::require(cookie->expirationDate().isValid()
                              && cookie->expirationDate().toSecsSinceEpoch() <= kLatestExpirySeconds,
                          "the expiry is a real date no later than the last one kept");
    }
    return 0;
}
