#include "rendering/highlight/LanguageAliases.h"

namespace velmo {

const QHash<QString, QString>& languageAliases()
{
    static const QHash<QString, QString> table{
        {QStringLiteral("tsx"), QStringLiteral("typescript")},
        {QStringLiteral("jsx"), QStringLiteral("javascript")},
        {QStringLiteral("yml"), QStringLiteral("yaml")},
        {QStringLiteral("sh"), QStringLiteral("bash")},
        {QStringLiteral("zsh"), QStringLiteral("bash")},
        {QStringLiteral("dockerfile"), QStringLiteral("docker")},
        {QStringLiteral("makefile"), QStringLiteral("makefile")},
        {QStringLiteral("plaintext"), QStringLiteral("plaintext")},
    };
    return table;
}

QString normalizedLanguage(const QString& language)
{
    const QString lowered = language.trimmed().toLower();
    if (lowered == QLatin1String("none"))
        return {};
    return languageAliases().value(lowered, lowered);
}

} // namespace velmo
