#pragma once
// Serves the diagram pages to the web views from memory. Loading a page as an
// HTML string fails above about 2 MB, and a large diagram's SVG passes that,
// so every diagram page goes through this scheme instead.
#include <QByteArray>
#include <QHash>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

namespace velmo {

inline constexpr char kMermaidDocumentScheme[] = "velmo-diagram";

// Registers the scheme and readies Qt WebEngine for Qt Quick and its
// environment; call once before the application object is created, while no
// other thread runs.
void prepareMermaidWebEngine();

class MermaidDocumentScheme : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    static MermaidDocumentScheme& shared();

    // A URL that serves `html` until it is released.
    QUrl publish(const QString& html);
    void release(const QUrl& url);
    int publishedCount() const { return int(m_documents.size()); }

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    QHash<QString, QByteArray> m_documents; // by path
    quint64 m_next = 1;
};

} // namespace velmo
