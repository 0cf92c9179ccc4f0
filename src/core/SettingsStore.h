#pragma once
// The user defaults: one JSON settings file whose values keep their JSON types.
// Keys are flat: "agentNumberBindings./home/ann/shop" is one key, never groups.
#include <QObject>
#include <QSettings>
#include <QVariant>
#include <memory>

namespace velmo {

class SettingsStore : public QObject {
    Q_OBJECT
public:
    // The app's own store in the user's config folder ("settings.json").
    static SettingsStore& shared();
    // A store on a given file (tests, tools).
    explicit SettingsStore(const QString& filePath, QObject* parent = nullptr);
    ~SettingsStore() override;

    // "<base>.<absolute project folder path>", the key of per-project values.
    static QString projectKey(const QString& base, const QString& projectPath);

    QString filePath() const;
    bool contains(const QString& key) const;
    // The stored value, or an invalid QVariant when the key is missing.
    QVariant value(const QString& key) const;
    QStringList keys() const;
    // Each change is written to disk at once.
    void setValue(const QString& key, const QVariant& value);
    void remove(const QString& key);
    // Erases every key (factory reset).
    void clear();

    // Typed reads: a missing or ill-typed key yields the fallback.
    bool boolValue(const QString& key, bool fallback) const;
    qint64 intValue(const QString& key, qint64 fallback) const;
    double doubleValue(const QString& key, double fallback) const;
    QString stringValue(const QString& key, const QString& fallback = {}) const;
    QStringList stringListValue(const QString& key, const QStringList& fallback = {}) const;
    QVariantMap mapValue(const QString& key, const QVariantMap& fallback = {}) const;
    std::optional<QByteArray> dataValue(const QString& key) const;
    std::optional<QDateTime> dateValue(const QString& key) const;

signals:
    void valueChanged(const QString& key);

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace velmo
