#include "provisioning/VersionConfig.h"

#include "core/StrictJsonReader.h"

#include <QJsonDocument>

namespace velmo {

QJsonObject VersionConfig::toJson() const
{
    QJsonObject object{{QStringLiteral("latestVersion"), latestVersion},
        {QStringLiteral("minimumVersion"), minimumVersion}, {QStringLiteral("updateUrl"), updateUrl}};
    if (message)
        object.insert(QStringLiteral("message"), *message);
    if (forceMessage)
        object.insert(QStringLiteral("forceMessage"), *forceMessage);
    return object;
}

std::optional<VersionConfig> VersionConfig::fromJson(const QJsonObject& object, QString* error)
{
    StrictJsonReader reader(object, QStringLiteral("data"));
    VersionConfig config;
    config.latestVersion = reader.requiredString("latestVersion").value_or(QString());
    config.minimumVersion = reader.requiredString("minimumVersion").value_or(QString());
    config.updateUrl = reader.requiredString("updateUrl").value_or(QString());
    config.message = reader.optionalString("message");
    config.forceMessage = reader.optionalString("forceMessage");
    if (reader.failed()) {
        if (error)
            *error = reader.error();
        return std::nullopt;
    }
    return config;
}

VersionResponse VersionResponse::decode(const QByteArray& body)
{
    VersionResponse response;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        response.error = QStringLiteral("The reply is not a JSON object.");
        return response;
    }
    StrictJsonReader reader(document.object(), QString());
    const std::optional<bool> success = reader.requiredBool("success");
    const std::optional<QJsonObject> data = reader.requiredObject("data");
    if (reader.failed()) {
        response.error = reader.error();
        return response;
    }
    if (!*success) {
        response.error = QStringLiteral("The version service reported no success.");
        return response;
    }
    response.config = VersionConfig::fromJson(*data, &response.error);
    return response;
}

} // namespace velmo
