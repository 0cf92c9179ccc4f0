#pragma once
// The interface language, how far agents may reach, and the account profile.
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

namespace velmo {

inline namespace AccountEnums {
Q_NAMESPACE
enum class AppLocale { en, pt, it, fr, es, de, he };
Q_ENUM_NS(AppLocale)
// `admin` starts agent processes with all permissions; `default` keeps them
// inside the project folder under the tool's own permission rules.
enum class UserMode { admin, default_ };
Q_ENUM_NS(UserMode)
} // namespace AccountEnums

QString rawValue(AppLocale locale);
QString displayName(AppLocale locale);
std::optional<AppLocale> appLocaleFromRaw(const QString& raw);
const QList<AppLocale>& allAppLocales();

QString rawValue(UserMode mode);
std::optional<UserMode> userModeFromRaw(const QString& raw);
const QList<UserMode>& allUserModes();

// Admin mode has every tool skip its permission checks, which `claude`
// refuses for root: run as root, Admin is not offered, and a stored Admin
// runs as Default. Empty when Admin is available, else why not, in words.
QString adminModeUnavailableReason();
// Whether the app runs as root: its effective uid, unless a test assumed otherwise.
bool runsAsRoot();
void assumeRunsAsRoot(std::optional<bool> root);

struct User {
    QString id;
    QString email;
    QString name;
    AppLocale locale = AppLocale::en;
    QDateTime createdAt;
    std::optional<QString> brandVoice;
    std::optional<QString> targetAudience;
    std::optional<QStringList> contentPillars;
    std::optional<QStringList> avoidPatterns;

    QJsonObject toJson() const;
    // The first five keys are required; the optional four may be missing.
    static std::optional<User> fromJson(const QJsonObject& json);
};

} // namespace velmo
