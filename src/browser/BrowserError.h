#pragma once
// The in-app browser's failures with their fixed descriptions; failures
// reported by the web engine travel as their own text.
#include <QString>

namespace velmo {

enum class BrowserErrorKind { invalidURL, extractionFailed, webViewNotReady, screenshotFailed };

struct BrowserError {
    BrowserErrorKind kind = BrowserErrorKind::webViewNotReady;
    QString payload;

    QString description() const;
};

// The outcome of one page operation: empty error text means success.
struct PageOutcome {
    QString error;
    QString value;

    bool ok() const { return error.isEmpty(); }
    static PageOutcome success(const QString& value = {}) { return {QString(), value}; }
    static PageOutcome failure(const QString& error) { return {error, QString()}; }
};

} // namespace velmo
