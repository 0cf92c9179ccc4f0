#include "provisioning/VersionText.h"

#include <QRegularExpression>

namespace velmo {

bool isSafeVersionText(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("\\A[0-9]{1,9}(\\.[0-9]{1,9}){0,3}(-[0-9A-Za-z]+(\\.[0-9A-Za-z]+)*)?\\z"));
    return text.size() <= 64 && pattern.match(text).hasMatch();
}

} // namespace velmo
