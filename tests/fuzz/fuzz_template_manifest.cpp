// An organization template's "_template.json".
#include "FuzzTarget.h"
#include "organization/TemplateManifest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto manifest = velmo::TemplateManifest::fromJson(velmo::fuzz::bytesOf(data, size));
    if (manifest)
        velmo::fuzz::require(!manifest.value().sourcePath, "the source folder never comes from the file");
    return 0;
}
