#include "organization/ui/InternetDate.h"

#include <QRegularExpression>

namespace velmo {

std::optional<QDateTime> parseInternetDateTime(const QString& text)
{
    static const QRegularExpression shape(
        QStringLiteral(R"(\A\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(\.\d+)?(Z|[+-]\d{2}:\d{2})\z)"));
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    return date.isValid() ? std::optional(date) : std::nullopt;
}

} // namespace velmo
