#include "agents/providers/ToolResultText.h"

#include "core/LooseJsonFields.h"

#include <QJsonObject>
#include <QStringList>

namespace velmo {

QString toolResultBlocksText(const QJsonArray& blocks)
{
    QStringList pieces;
    for (const QJsonValue& element : blocks) {
        const QJsonObject block = element.toObject();
        const auto type = loosejson::text(block, "type");
        if (!type)
            continue;
        if (*type != QLatin1String("text"))
            pieces << u'[' + *type + u']';
        else if (auto value = loosejson::text(block, "text"))
            pieces << *value;
    }
    return pieces.join(u'\n');
}

} // namespace velmo
