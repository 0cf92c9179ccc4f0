#include "core/SettingsStore.h"

#include "core/JsonSettingsFormat.h"
#include "core/PrivatePath.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace velmo {

SettingsStore& SettingsStore::shared()
{
    static SettingsStore* store = new SettingsStore(
        QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/settings.json"));
    return *store;
}

SettingsStore::SettingsStore(const QString& filePath, QObject* parent)
    : QObject(parent)
{
    // Saves keep the file's mode: made 0600 once, it stays so.
    PrivatePath::makeFolder(QFileInfo(filePath).absolutePath());
    PrivatePath::makeFile(filePath);
    m_settings = std::make_unique<QSettings>(filePath, JsonSettingsFormat::format());
}

SettingsStore::~SettingsStore() = default;

QString SettingsStore::projectKey(const QString& base, const QString& projectPath)
{
    return base + QLatin1Char('.') + projectPath;
}

QString SettingsStore::filePath() const { return m_settings->fileName(); }

bool SettingsStore::contains(const QString& key) const
{
    return m_settings->contains(JsonSettingsFormat::escapeKey(key));
}

QVariant SettingsStore::value(const QString& key) const
{
    return m_settings->value(JsonSettingsFormat::escapeKey(key));
}

QStringList SettingsStore::keys() const
{
    QStringList result;
    for (const QString& key : m_settings->allKeys())
        result.append(JsonSettingsFormat::unescapeKey(key));
    return result;
}

void SettingsStore::setValue(const QString& key, const QVariant& value)
{
    m_settings->setValue(JsonSettingsFormat::escapeKey(key), value);
    m_settings->sync();
    emit valueChanged(key);
}

void SettingsStore::remove(const QString& key)
{
    m_settings->remove(JsonSettingsFormat::escapeKey(key));
    m_settings->sync();
    emit valueChanged(key);
}

void SettingsStore::clear()
{
    m_settings->clear();
    m_settings->sync();
}

bool SettingsStore::boolValue(const QString& key, bool fallback) const
{
    const QVariant v = value(key);
    return v.typeId() == QMetaType::Bool ? v.toBool() : fallback;
}

qint64 SettingsStore::intValue(const QString& key, qint64 fallback) const
{
    const QVariant v = value(key);
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return v.toLongLong();
    case QMetaType::Double: {
        const double d = v.toDouble();
        return d == static_cast<double>(static_cast<qint64>(d)) ? static_cast<qint64>(d) : fallback;
    }
    default:
        return fallback;
    }
}

double SettingsStore::doubleValue(const QString& key, double fallback) const
{
    const QVariant v = value(key);
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
        return v.toDouble();
    default:
        return fallback;
    }
}

QString SettingsStore::stringValue(const QString& key, const QString& fallback) const
{
    const QVariant v = value(key);
    return v.typeId() == QMetaType::QString ? v.toString() : fallback;
}

QStringList SettingsStore::stringListValue(const QString& key, const QStringList& fallback) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList();
    if (v.typeId() != QMetaType::QVariantList)
        return fallback;
    QStringList list;
    for (const QVariant& item : v.toList()) {
        if (item.typeId() != QMetaType::QString)
            return fallback;
        list.append(item.toString());
    }
    return list;
}

QVariantMap SettingsStore::mapValue(const QString& key, const QVariantMap& fallback) const
{
    const QVariant v = value(key);
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : fallback;
}

std::optional<QByteArray> SettingsStore::dataValue(const QString& key) const
{
    const QVariant v = value(key);
    if (v.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return v.toByteArray();
}

std::optional<QDateTime> SettingsStore::dateValue(const QString& key) const
{
    const QVariant v = value(key);
    if (v.typeId() != QMetaType::QDateTime)
        return std::nullopt;
    return v.toDateTime();
}

} // namespace velmo
