#pragma once
// What the maker's version service says about the app: the newest and the
// lowest supported version, where to get it, and the texts of the banner and
// the blocking screen.
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace velmo {

struct VersionConfig {
    QString latestVersion;
    QString minimumVersion;
    QString updateUrl;
    std::optional<QString> message;
    std::optional<QString> forceMessage;

    bool operator==(const VersionConfig&) const = default;

    QJsonObject toJson() const;
    // Strict: the three texts required, the two messages text or absent/null.
    static std::optional<VersionConfig> fromJson(const QJsonObject& object, QString* error = nullptr);
};

// The service's reply: {"success": Boolean, "data": VersionConfig}. Only a
// reply whose `success` is true counts; anything else is an error text.
struct VersionResponse {
    std::optional<VersionConfig> config;
    QString error;

    static VersionResponse decode(const QByteArray& body);
};

} // namespace velmo
