// Tool archives from a release host: the tar inside the gzip layer (the input
// is the tar; the target compresses it), listed and, when the listing is safe,
// the first regular member unpacked.
#include "FuzzFolder.h"
#include "FuzzTarget.h"
#include "provisioning/TarGzReader.h"
#include "../provisioning/TarBuilder.h"

#include <QFileInfo>

namespace {

constexpr qint64 kMaxMember = qint64(512) << 20;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace velmo;
    const QString archive = fuzz::scratchFile(QStringLiteral("tool.tar.gz"), velmo::test::TarBuilder::gzip(fuzz::bytesOf(data, size)));
    const TarListing listing = listTarGz(archive);
    QString first;
    for (const TarMember& member : listing.members) {
        fuzz::require(member.size >= 0 && member.size <= kMaxMember, "no listed member is larger than the cap");
        if (first.isEmpty() && member.type == TarMember::Type::regular)
            first = member.path;
    }
    if (first.isEmpty() || !unsafeListingReason(listing, first).isEmpty())
        return 0;
    const QString destination = fuzz::scratchFolder().filePath(QStringLiteral("member"));
    const QString error = extractTarGzMember(archive, first, destination);
    fuzz::require(error.isEmpty(), "a member the listing allows unpacks", error.toUtf8());
    const auto listed = std::find_if(listing.members.cbegin(), listing.members.cend(),
                                     [&](const TarMember& m) { return m.path == first; });
    fuzz::require(QFileInfo(destination).size() == listed->size, "the unpacked member has its listed size");
    return 0;
}
