#include "platform/SecretStore.h"

#include "core/PrivatePath.h"
#include "core/Log.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

// glib's headers use "signals" as a field name, which Qt defines as a keyword.
#undef signals
#include <libsecret/secret.h>
#define signals Q_SIGNALS
#include <sys/stat.h>

namespace velmo {
namespace {

const SecretSchema* schema()
{
    static const SecretSchema value = {
        .name = "org.velmo.Velmo.Secret",
        .flags = SECRET_SCHEMA_DONT_MATCH_NAME,
        .attributes = {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SecretSchemaAttributeType(0)}},
    };
    return &value;
}

// libsecret autolaunches nothing useful without a session bus; probe once.
bool secretServiceReachable()
{
    static const bool reachable = [] {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            return false;
        GError* error = nullptr;
        SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
        if (error)
            g_error_free(error);
        if (!service)
            return false;
        g_object_unref(service);
        return true;
    }();
    return reachable;
}

void warnFallbackOnce(const QString& path)
{
    static bool warned = false;
    if (warned)
        return;
    warned = true;
    logWarning(app) << QStringLiteral("secrets: no Secret Service running; keeping secrets in %1 (mode 0600)").arg(path);
}

QJsonObject readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

bool writeFile(const QString& path, const QJsonObject& object)
{
    PrivatePath::makeFolder(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    return file.commit();
}

} // namespace

SecretStore& SecretStore::shared()
{
    static SecretStore store(QDir::homePath() + QStringLiteral("/.velmo"));
    return store;
}

SecretStore::SecretStore(QString fallbackFolder, bool useSecretService)
    : m_fallbackFolder(std::move(fallbackFolder))
    , m_useSecretService(useSecretService)
{
}

bool SecretStore::usesSecretService() const { return m_useSecretService && secretServiceReachable(); }

QString SecretStore::fallbackFilePath() const { return m_fallbackFolder + QStringLiteral("/secrets.json"); }

bool SecretStore::store(const QString& account, const QString& secret)
{
    if (usesSecretService()) {
        GError* error = nullptr;
        const QByteArray label = "Velmo: " + account.toUtf8();
        const bool stored = secret_password_store_sync(schema(), SECRET_COLLECTION_DEFAULT, label.constData(),
            secret.toUtf8().constData(), nullptr, &error, "service", kBundleIdentifier,
            "account", account.toUtf8().constData(), nullptr);
        if (error)
            g_error_free(error);
        return stored;
    }
    warnFallbackOnce(fallbackFilePath());
    QJsonObject all = readFile(fallbackFilePath());
    all.insert(account, secret);
    return writeFile(fallbackFilePath(), all);
}

std::optional<QString> SecretStore::read(const QString& account) const
{
    if (usesSecretService()) {
        GError* error = nullptr;
        gchar* found = secret_password_lookup_sync(schema(), nullptr, &error, "service", kBundleIdentifier,
            "account", account.toUtf8().constData(), nullptr);
        if (error)
            g_error_free(error);
        if (!found)
            return std::nullopt;
        const QString value = QString::fromUtf8(found);
        secret_password_free(found);
        return value;
    }
    const QJsonValue value = readFile(fallbackFilePath()).value(account);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

void SecretStore::remove(const QString& account)
{
    if (usesSecretService()) {
        secret_password_clear_sync(schema(), nullptr, nullptr, "service", kBundleIdentifier,
            "account", account.toUtf8().constData(), nullptr);
        return;
    }
    QJsonObject all = readFile(fallbackFilePath());
    all.remove(account);
    writeFile(fallbackFilePath(), all);
}

void SecretStore::deleteAll()
{
    if (usesSecretService())
        secret_password_clear_sync(schema(), nullptr, nullptr, "service", kBundleIdentifier, nullptr);
    QFile::remove(fallbackFilePath());
}

} // namespace velmo
