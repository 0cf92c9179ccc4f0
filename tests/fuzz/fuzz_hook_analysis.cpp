// A post's hook analysis as the agent or the hook backend returns it: decoded
// strictly, and what is written back decodes to the same.
#include "FuzzTarget.h"
#include "content/HookAnalysisResult.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace velmo;
    const auto result = decodeHookAnalysisResult(fuzz::bytesOf(data, size));
    if (!result)
        return 0;
    const QJsonObject written = encodeHookAnalysisResult(*result);
    const auto again = decodeHookAnalysisResult(written);
    fuzz::require(again.has_value(), "a written analysis reads again", QJsonDocument(written).toJson(QJsonDocument::Compact));
    fuzz::require(encodeHookAnalysisResult(*again) == written, "an analysis survives a rewrite unchanged",
                  QJsonDocument(written).toJson(QJsonDocument::Compact));
    return 0;
}
