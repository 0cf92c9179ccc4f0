#pragma once
// The HTML preview's request policy: a page we did not write may read only
// files of its own folder; every other scheme, and files elsewhere, are
// blocked before a request leaves the engine.
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QWebEngineUrlRequestInterceptor>
#include <QtQml/qqmlregistration.h>

class QQuickWebEngineProfile;

namespace velmo {

class HtmlPreviewInterceptor : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    explicit HtmlPreviewInterceptor(QObject* parent = nullptr) : QWebEngineUrlRequestInterceptor(parent) {}
    void setFolder(const QString& folder);
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
    // Whether a request for `url` may go out for a page in `folder`.
    static bool allows(const QUrl& url, const QString& canonicalFolder);

signals:
    // Every request the page made and whether it went out.
    void requestDecided(const QUrl& url, bool allowed);

private:
    QString m_folder; // canonical; written on the GUI thread before the page loads
};

// Installs the interceptor on the preview's own profile (set `profile` to the
// view's WebEngineProfile and `folder` to the file's folder).
class HtmlPreviewPolicy : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* profile READ profile WRITE setProfile NOTIFY changed)
    Q_PROPERTY(QString folder READ folder WRITE setFolder NOTIFY changed)
    // Behind the page: a browser's default white, so that a page without
    // styles reads as it would in a browser, not on the viewer's dark card.
    Q_PROPERTY(QColor pageBackground READ pageBackground CONSTANT)
public:
    explicit HtmlPreviewPolicy(QObject* parent = nullptr);
    QObject* profile() const;
    void setProfile(QObject* profile);
    const QString& folder() const { return m_folder; }
    HtmlPreviewInterceptor* interceptor() const { return m_interceptor; }
    void setFolder(const QString& folder);
    static QColor pageBackground() { return Qt::white; }

signals:
    void changed();

private:
    QPointer<QQuickWebEngineProfile> m_profile;
    QString m_folder;
    HtmlPreviewInterceptor* m_interceptor;
};

} // namespace velmo
