#include "platform/audio/AudioInput.h"

namespace velmo {

QString audioInputErrorText(AudioInputError error)
{
    switch (error) {
    case AudioInputError::noInputDevice: return QStringLiteral("no input device");
    case AudioInputError::serverRefused: return QStringLiteral("server refused");
    case AudioInputError::streamFailed: return QStringLiteral("stream failed");
    }
    return {};
}

} // namespace velmo
