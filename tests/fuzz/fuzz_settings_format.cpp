// The settings file, read through its QSettings format: what reads must write
// and read back to the same values.
#include "FuzzTarget.h"
#include "core/JsonSettingsFormat.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QString settingsFile(const char* name)
{
    static QTemporaryDir folder;
    return QDir(folder.path()).filePath(QString::fromLatin1(name));
}

// QSettings itself refuses an empty key, whatever the file holds.
QVariantMap contentsOf(QSettings& settings)
{
    QVariantMap values;
    for (const QString& key : settings.allKeys())
        if (!key.isEmpty())
            values.insert(key, settings.value(key));
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace velmo;
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const QString path = settingsFile("settings.json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        fuzz::fail("the settings file can be written");
    file.close();

    QVariantMap values;
    {
        QSettings settings(path, JsonSettingsFormat::format());
        if (settings.status() != QSettings::NoError)
            return 0;
        values = contentsOf(settings);
    }
    const QString copyPath = settingsFile("copy.json");
    QFile::remove(copyPath);
    {
        QSettings copy(copyPath, JsonSettingsFormat::format());
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            copy.setValue(it.key(), it.value());
    }
    QSettings reread(copyPath, JsonSettingsFormat::format());
    fuzz::require(reread.status() == QSettings::NoError, "a written settings file reads");
    fuzz::require(contentsOf(reread) == values, "settings survive writing", bytes);
    return 0;
}
