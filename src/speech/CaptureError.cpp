#include "speech/CaptureError.h"

namespace velmo {

QString CaptureError::description() const
{
    QString text;
    switch (kind) {
    case CaptureErrorKind::micPermissionDenied: text = QStringLiteral("Microphone permission denied"); break;
    case CaptureErrorKind::speechPermissionDenied: text = QStringLiteral("Speech recognition permission denied"); break;
    case CaptureErrorKind::invalidAudioFormat: text = QStringLiteral("Invalid audio input format"); break;
    case CaptureErrorKind::recognizerUnavailable: text = QStringLiteral("Speech recognizer unavailable"); break;
    }
    return detail.isEmpty() ? text : text + QStringLiteral(" (") + detail + QLatin1Char(')');
}

} // namespace velmo
