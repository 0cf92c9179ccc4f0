#include "provisioning/CLIAuthStatus.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace velmo {

CLIAuthStatus parseClaudeAuthStatus(int exitCode, const QByteArray& output)
{
    CLIAuthStatus status;
    if (exitCode != 0)
        return status;
    const QJsonDocument document = QJsonDocument::fromJson(output.trimmed());
    if (!document.isObject())
        return status;
    const QJsonObject object = document.object();
    status.loggedIn = object.value(QLatin1String("loggedIn")).toBool(false);
    if (object.value(QLatin1String("email")).isString())
        status.email = object.value(QLatin1String("email")).toString();
    if (object.value(QLatin1String("authMethod")).isString())
        status.authMethod = object.value(QLatin1String("authMethod")).toString();
    return status;
}

CLIAuthStatus parseCodexAuthStatus(int exitCode, const QByteArray& output)
{
    CLIAuthStatus status;
    const QString text = QString::fromUtf8(output).trimmed();
    if (exitCode != 0 || text.isEmpty())
        return status;
    status.loggedIn = true;
    status.authMethod = text;
    return status;
}

QStringList loginUrlsIn(const QByteArray& chunk)
{
    // An address ends at any blank or invisible character, Unicode ones
    // included (a no-break or ideographic space, a zero-width space).
    static const QRegularExpression address(QStringLiteral("https://[^\\s\\p{Z}\\p{C}]+"));
    QStringList urls;
    const QString text = QString::fromUtf8(chunk);
    if (!text.contains(QLatin1String("https://")))
        return urls;
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\\r\\n]")))) {
        const QRegularExpressionMatch match = address.match(line);
        if (match.hasMatch())
            urls.append(match.captured());
    }
    return urls;
}

} // namespace velmo
