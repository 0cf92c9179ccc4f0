#include "bridge/McpToolNames.h"

#include "core/Resources.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace velmo {

QStringList McpToolNames::all() const
{
    QStringList names;
    for (const QStringList& members : groups)
        names += members;
    return names;
}

McpToolNames McpToolNames::load()
{
    QFile file(resourcePath(QStringLiteral("mcp-server/tool-names.json")));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return fromJson(file.readAll());
}

McpToolNames McpToolNames::fromJson(const QByteArray& json)
{
    McpToolNames names;
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        QStringList members;
        for (const QJsonValue& value : it.value().toArray()) {
            if (value.isString())
                members.append(value.toString());
        }
        names.groups.insert(it.key(), members);
    }
    return names;
}

} // namespace velmo
