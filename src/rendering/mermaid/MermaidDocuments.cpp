#include "rendering/mermaid/MermaidDocuments.h"

#include <QStringList>

namespace velmo {

namespace {
const QString kPolicy = QStringLiteral(
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; img-src data:\">");
}

QString mermaidDisplayDocument(const QString& svg)
{
    const QStringList head{
        QStringLiteral("<!DOCTYPE html>"),
        QStringLiteral("<html><head>"),
        kPolicy,
        QStringLiteral("<meta charset=\"UTF-8\">"),
        QStringLiteral("<style>"),
        QStringLiteral("* { margin: 0; padding: 0; box-sizing: border-box; }"),
        QStringLiteral("html, body { background: transparent; overflow: hidden; }"),
        QStringLiteral("#svg { display: flex; justify-content: center; padding: 12px; }"),
        QStringLiteral("#svg svg { max-width: 100%; height: auto; }"),
        QStringLiteral("</style>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body><div id=\"svg\">"),
    };
    return head.join(QLatin1Char('\n')) + svg + QStringLiteral("</div></body></html>");
}

QString mermaidZoomDocument(const QString& svg)
{
    const QStringList head{
        QStringLiteral("<!DOCTYPE html>"),
        QStringLiteral("<html><head>"),
        kPolicy,
        QStringLiteral("<meta charset=\"UTF-8\">"),
        QStringLiteral("<style>"),
        QStringLiteral("* { margin: 0; padding: 0; box-sizing: border-box; }"),
        QStringLiteral("html, body {"),
        QStringLiteral("    background: rgb(20, 22, 30);"),
        QStringLiteral("    min-height: 100vh;"),
        QStringLiteral("    display: flex;"),
        QStringLiteral("    align-items: center;"),
        QStringLiteral("    justify-content: center;"),
        QStringLiteral("}"),
        QStringLiteral("#diagram { padding: 24px; }"),
        QStringLiteral("#diagram svg { max-width: 100%; height: auto; }"),
        QStringLiteral("</style>"),
        QStringLiteral("</head>"),
        QStringLiteral("<body><div id=\"diagram\">"),
    };
    return head.join(QLatin1Char('\n')) + svg + QStringLiteral("</div></body></html>");
}

} // namespace velmo
