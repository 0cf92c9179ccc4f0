#include "core/AppLogging.h"

#include "core/BufferedLogWriter.h"

#include <QLoggingCategory>
#include <QString>

#include <unistd.h>

namespace velmo {

void configureAppLogging()
{
    qSetMessagePattern(QStringLiteral("%{message}"));
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        QLoggingCategory::setFilterRules(QStringLiteral("org.velmo.Velmo.*.debug=false"));
    installBufferedLogWriter(STDERR_FILENO);
}

} // namespace velmo
