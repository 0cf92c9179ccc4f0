#include "rendering/mermaid/MermaidDocumentScheme.h"

#include <QBuffer>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

namespace velmo {

void prepareMermaidWebEngine()
{
    // Qt WebEngine sets this Mesa option as its first page starts, when other
    // threads read the environment: adding a variable then can move the
    // environment under them (a crash). Set while no thread runs, that later
    // write only replaces the value.
    if (!qEnvironmentVariableIsSet("force_s3tc_enable"))
        qputenv("force_s3tc_enable", "true");
    QWebEngineUrlScheme scheme(kMermaidDocumentScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
    QtWebEngineQuick::initialize();
}

MermaidDocumentScheme& MermaidDocumentScheme::shared()
{
    static auto* scheme = new MermaidDocumentScheme;
    return *scheme;
}

QUrl MermaidDocumentScheme::publish(const QString& html)
{
    const QString path = QStringLiteral("/diagram-%1.html").arg(m_next++);
    m_documents.insert(path, html.toUtf8());
    QUrl url;
    url.setScheme(QString::fromLatin1(kMermaidDocumentScheme));
    url.setPath(path);
    return url;
}

void MermaidDocumentScheme::release(const QUrl& url)
{
    m_documents.remove(url.path());
}

void MermaidDocumentScheme::requestStarted(QWebEngineUrlRequestJob* job)
{
    const auto it = m_documents.constFind(job->requestUrl().path());
    if (job->requestMethod() != "GET" || it == m_documents.constEnd()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto* buffer = new QBuffer(job);
    buffer->setData(*it);
    job->reply(QByteArrayLiteral("text/html;charset=utf-8"), buffer);
}

} // namespace velmo
