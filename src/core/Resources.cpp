#include "core/Resources.h"

#include <QCoreApplication>
#include <QDir>

namespace velmo {

QString resourcesFolder()
{
    const QString overridden = qEnvironmentVariable("VELMO_RESOURCE_DIR");
    if (!overridden.isEmpty())
        return QDir::cleanPath(overridden);
    return QCoreApplication::applicationDirPath() + QStringLiteral("/resources");
}

QString resourcePath(const QString& relativePath)
{
    return QDir::cleanPath(resourcesFolder() + QLatin1Char('/') + relativePath);
}

} // namespace velmo
