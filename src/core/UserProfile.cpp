#include "core/UserProfile.h"

#include "core/Iso8601.h"

#include <QJsonArray>

#include <array>
#include <unistd.h>

namespace velmo {
namespace {

struct LocaleInfo {
    AppLocale locale;
    const char* raw;
    const char* name;
};

constexpr std::array<LocaleInfo, 7> kLocales{{
    {AppLocale::en, "en", "English"}, {AppLocale::pt, "pt", "Portuguese"}, {AppLocale::it, "it", "Italian"},
    {AppLocale::fr, "fr", "French"}, {AppLocale::es, "es", "Spanish"}, {AppLocale::de, "de", "German"},
    {AppLocale::he, "he", "Hebrew"},
}};

std::optional<QStringList> stringList(const QJsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue& item : value.toArray()) {
        if (!item.isString())
            return std::nullopt;
        list << item.toString();
    }
    return list;
}

} // namespace

QString rawValue(AppLocale locale) { return QString::fromLatin1(kLocales[size_t(locale)].raw); }
QString displayName(AppLocale locale) { return QString::fromLatin1(kLocales[size_t(locale)].name); }

std::optional<AppLocale> appLocaleFromRaw(const QString& raw)
{
    for (const auto& info : kLocales) {
        if (raw == QLatin1String(info.raw))
            return info.locale;
    }
    return std::nullopt;
}

const QList<AppLocale>& allAppLocales()
{
    static const QList<AppLocale> all{AppLocale::en, AppLocale::pt, AppLocale::it, AppLocale::fr, AppLocale::es,
        AppLocale::de, AppLocale::he};
    return all;
}

QString rawValue(UserMode mode) { return mode == UserMode::admin ? QStringLiteral("admin") : QStringLiteral("default"); }

namespace {
std::optional<bool> g_assumedRoot;
} // namespace

bool runsAsRoot()
{
    return g_assumedRoot.value_or(::geteuid() == 0);
}

void assumeRunsAsRoot(std::optional<bool> root)
{
    g_assumedRoot = root;
}

QString adminModeUnavailableReason()
{
    if (!runsAsRoot())
        return {};
    return QStringLiteral("Admin mode is not available while Velmo runs as root: Claude refuses to skip its "
                          "permission checks for root. Agents run in Default mode.");
}

std::optional<UserMode> userModeFromRaw(const QString& raw)
{
    if (raw == QLatin1String("admin"))
        return UserMode::admin;
    if (raw == QLatin1String("default"))
        return UserMode::default_;
    return std::nullopt;
}

const QList<UserMode>& allUserModes()
{
    static const QList<UserMode> all{UserMode::admin, UserMode::default_};
    return all;
}

QJsonObject User::toJson() const
{
    QJsonObject json{{QStringLiteral("id"), id}, {QStringLiteral("email"), email}, {QStringLiteral("name"), name},
        {QStringLiteral("locale"), rawValue(locale)},
        {QStringLiteral("createdAt"), isoDateTimeTextWholeSeconds(createdAt)}};
    if (brandVoice)
        json.insert(QStringLiteral("brandVoice"), *brandVoice);
    if (targetAudience)
        json.insert(QStringLiteral("targetAudience"), *targetAudience);
    if (contentPillars)
        json.insert(QStringLiteral("contentPillars"), QJsonArray::fromStringList(*contentPillars));
    if (avoidPatterns)
        json.insert(QStringLiteral("avoidPatterns"), QJsonArray::fromStringList(*avoidPatterns));
    return json;
}

std::optional<User> User::fromJson(const QJsonObject& json)
{
    const auto text = [&](const char* key) { return json.value(QLatin1String(key)); };
    if (!text("id").isString() || !text("email").isString() || !text("name").isString() || !text("createdAt").isString())
        return std::nullopt;
    const auto locale = appLocaleFromRaw(text("locale").toString());
    const QDateTime created = QDateTime::fromString(text("createdAt").toString(), Qt::ISODate);
    if (!locale || !created.isValid())
        return std::nullopt;
    User user{text("id").toString(), text("email").toString(), text("name").toString(), *locale, created};
    if (text("brandVoice").isString())
        user.brandVoice = text("brandVoice").toString();
    if (text("targetAudience").isString())
        user.targetAudience = text("targetAudience").toString();
    user.contentPillars = stringList(text("contentPillars"));
    user.avoidPatterns = stringList(text("avoidPatterns"));
    return user;
}

} // namespace velmo
