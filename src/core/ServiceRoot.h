#pragma once
// The app's own services (the release and version hosts, the usage
// collector) live on public hosts. VELMO_SERVICE_ROOT moves all of them to
// one root on this machine: how a test that starts the app keeps it off the
// public hosts. Any other address there is ignored.
#include <QUrl>

#include <optional>

namespace velmo {

// The root VELMO_SERVICE_ROOT names, when it is an http or https address on a
// loopback host.
std::optional<QUrl> serviceRootOnThisMachine();

// The same rule for a given value (empty: not set).
std::optional<QUrl> serviceRootOnThisMachine(const QString& value);

} // namespace velmo
