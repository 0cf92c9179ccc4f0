#include "provisioning/CLIVersionManifest.h"

#include "core/Log.h"
#include "core/Resources.h"
#include "core/StrictJsonReader.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace velmo {

std::optional<ProviderVersionInfo> CLIVersionManifest::entry(AIProvider provider) const
{
    const auto found = providers.constFind(rawValue(provider));
    if (found == providers.constEnd())
        return std::nullopt;
    return *found;
}

CLIVersionManifest::Decoded CLIVersionManifest::decode(const QByteArray& json)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return {std::nullopt, QStringLiteral("The data is not valid JSON: ") + parseError.errorString()};
    if (!document.isObject())
        return {std::nullopt, QStringLiteral("The top-level value is not an object.")};
    StrictJsonReader top(document.object(), QString());
    CLIVersionManifest manifest;
    manifest.schemaVersion = top.requiredInteger("schemaVersion").value_or(0);
    const QJsonObject providers = top.requiredObject("providers").value_or(QJsonObject());
    for (auto it = providers.constBegin(); it != providers.constEnd() && !top.failed(); ++it) {
        if (!it.value().isObject()) {
            top.fail(QStringLiteral("providers.") + it.key() + QStringLiteral(": expected an object"));
            break;
        }
        StrictJsonReader reader(it.value().toObject(), QStringLiteral("providers.") + it.key());
        ProviderVersionInfo info;
        info.recommended = reader.optionalString("recommended");
        info.minimum = reader.optionalString("minimum");
        info.blocked = reader.requiredStringArray("blocked").value_or(QStringList());
        if (reader.failed()) {
            top.fail(reader.error(), reader.failure());
            break;
        }
        manifest.providers.insert(it.key(), info);
    }
    if (top.failed())
        return {std::nullopt, top.error()};
    return {manifest, QString()};
}

QString CLIVersionManifest::resourceFile() { return resourcePath(QStringLiteral("cli-versions.json")); }

std::optional<CLIVersionManifest> CLIVersionManifest::load() { return load(resourceFile()); }

std::optional<CLIVersionManifest> CLIVersionManifest::load(const QString& path)
{
    QFile file(path);
    if (!file.exists()) {
        logWarning(update) << QStringLiteral("manifest: cli-versions.json not found in bundle");
        return std::nullopt;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        logError(update) << QStringLiteral("manifest: failed to decode cli-versions.json: ") + file.errorString();
        return std::nullopt;
    }
    const Decoded decoded = decode(file.readAll());
    if (!decoded.manifest)
        logError(update) << QStringLiteral("manifest: failed to decode cli-versions.json: ") + decoded.error;
    return decoded.manifest;
}

} // namespace velmo
