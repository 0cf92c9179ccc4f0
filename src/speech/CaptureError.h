#pragma once
// Why a capture could not start, with its fixed English text. On Linux there
// is no permission prompt: a missing input device or a refusing sound server
// counts as a denied microphone, and the text says which.
#include <QString>

namespace velmo {

enum class CaptureErrorKind { micPermissionDenied, speechPermissionDenied, invalidAudioFormat, recognizerUnavailable };

struct CaptureError {
    CaptureErrorKind kind;
    QString detail; // "no input device", "server refused"... or empty

    QString description() const;
    bool operator==(const CaptureError&) const = default;
};

} // namespace velmo
