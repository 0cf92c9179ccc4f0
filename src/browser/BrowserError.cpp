#include "browser/BrowserError.h"

namespace velmo {

QString BrowserError::description() const
{
    switch (kind) {
    case BrowserErrorKind::invalidURL: return QStringLiteral("Invalid URL: ") + payload;
    case BrowserErrorKind::extractionFailed: return QStringLiteral("Extraction failed: ") + payload;
    case BrowserErrorKind::webViewNotReady: return QStringLiteral("WebView not ready");
    case BrowserErrorKind::screenshotFailed: return QStringLiteral("Failed to capture screenshot");
    }
    return {};
}

} // namespace velmo
