#include "files/viewer/FileViewerContent.h"

#include <QHash>

namespace velmo {

CodeLanguage codeLanguageFromExtension(const QString& extension)
{
    static const QHash<QString, CodeLanguage> table{
        {"swift", CodeLanguage::swift}, {"js", CodeLanguage::javascript}, {"ts", CodeLanguage::typescript},
        {"tsx", CodeLanguage::typescript}, {"py", CodeLanguage::python}, {"json", CodeLanguage::json},
        {"yaml", CodeLanguage::yaml}, {"yml", CodeLanguage::yaml}, {"md", CodeLanguage::markdown},
        {"markdown", CodeLanguage::markdown}, {"html", CodeLanguage::html}, {"htm", CodeLanguage::html},
        {"css", CodeLanguage::css}, {"go", CodeLanguage::go}, {"rs", CodeLanguage::rust}, {"rb", CodeLanguage::ruby},
        {"sh", CodeLanguage::shell}, {"bash", CodeLanguage::shell}, {"zsh", CodeLanguage::shell}};
    return table.value(extension.toLower(), CodeLanguage::plainText);
}

QString rawValue(CodeLanguage language)
{
    switch (language) {
    case CodeLanguage::swift: return QStringLiteral("swift");
    case CodeLanguage::javascript: return QStringLiteral("javascript");
    case CodeLanguage::typescript: return QStringLiteral("typescript");
    case CodeLanguage::python: return QStringLiteral("python");
    case CodeLanguage::json: return QStringLiteral("json");
    case CodeLanguage::yaml: return QStringLiteral("yaml");
    case CodeLanguage::markdown: return QStringLiteral("markdown");
    case CodeLanguage::html: return QStringLiteral("html");
    case CodeLanguage::css: return QStringLiteral("css");
    case CodeLanguage::go: return QStringLiteral("go");
    case CodeLanguage::rust: return QStringLiteral("rust");
    case CodeLanguage::ruby: return QStringLiteral("ruby");
    case CodeLanguage::shell: return QStringLiteral("shell");
    case CodeLanguage::plainText: return QStringLiteral("text");
    }
    return QStringLiteral("text");
}

QString displayName(CodeLanguage language)
{
    switch (language) {
    case CodeLanguage::swift: return QStringLiteral("Swift");
    case CodeLanguage::javascript: return QStringLiteral("JavaScript");
    case CodeLanguage::typescript: return QStringLiteral("TypeScript");
    case CodeLanguage::python: return QStringLiteral("Python");
    case CodeLanguage::json: return QStringLiteral("JSON");
    case CodeLanguage::yaml: return QStringLiteral("YAML");
    case CodeLanguage::markdown: return QStringLiteral("Markdown");
    case CodeLanguage::html: return QStringLiteral("HTML");
    case CodeLanguage::css: return QStringLiteral("CSS");
    case CodeLanguage::go: return QStringLiteral("Go");
    case CodeLanguage::rust: return QStringLiteral("Rust");
    case CodeLanguage::ruby: return QStringLiteral("Ruby");
    case CodeLanguage::shell: return QStringLiteral("Shell");
    case CodeLanguage::plainText: return QStringLiteral("Plain Text");
    }
    return QStringLiteral("Plain Text");
}

} // namespace velmo
