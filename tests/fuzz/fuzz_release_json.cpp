// What the release hosts answer: Claude Code's "stable" text and manifest,
// GitHub's release list and release object, and the shipped version manifest.
#include "FuzzTarget.h"
#include "provisioning/CLIVersionManifest.h"
#include "provisioning/ReleaseLookup.h"
#include "provisioning/VersionCompare.h"
#include "provisioning/VersionText.h"

namespace {

bool isAsciiSha256(const QString& text)
{
    return text.size() == 64 && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
}

void checkVersion(const velmo::VersionLookup& lookup)
{
    if (!lookup)
        return;
    const QString& version = lookup.value();
    // Comparing any two texts is total and antisymmetric.
    const int forward = velmo::compareVersions(version, QStringLiteral("1.2.3"));
    const int backward = velmo::compareVersions(QStringLiteral("1.2.3"), version);
    velmo::fuzz::require((forward > 0) == (backward < 0) && (forward == 0) == (backward == 0),
                         "version comparison is antisymmetric", version.toUtf8());
    velmo::fuzz::require(velmo::compareVersions(version, version) == 0, "a version equals itself", version.toUtf8());
    if (velmo::isSafeVersionText(version))
        velmo::fuzz::require(!version.contains(u'/') && !version.contains(QLatin1String("..")),
                             "a safe version names no path", version.toUtf8());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace velmo;
    const QByteArray bytes = fuzz::bytesOf(data, size);
    checkVersion(release::parseClaudeStable(200, true, bytes));
    checkVersion(release::parseCodexReleases(200, true, bytes));
    if (const auto checksum = release::parseClaudeChecksum(bytes, release::claudePlatformKey()))
        fuzz::require(isAsciiSha256(*checksum), "a Claude checksum is 64 ASCII hex digits", checksum->toUtf8());
    if (const auto digest = release::parseCodexAssetDigest(bytes, release::codexArchiveName()))
        fuzz::require(isAsciiSha256(*digest), "a Codex digest is 64 ASCII hex digits", digest->toUtf8());
    const CLIVersionManifest::Decoded manifest = CLIVersionManifest::decode(bytes);
    fuzz::require(manifest.manifest.has_value() != !manifest.error.isEmpty(), "a manifest decodes or says why not");
    return 0;
}
