#include "files/viewer/HtmlPreviewPolicy.h"

#include "core/Log.h"
#include "files/ProjectContainment.h"
#include "platform/ResolvedPath.h"

#include <QQuickWebEngineProfile>
#include <QWebEngineUrlRequestInfo>

namespace velmo {

void HtmlPreviewInterceptor::setFolder(const QString& folder)
{
    m_folder = ProjectContainment::canonical(folder);
}

bool HtmlPreviewInterceptor::allows(const QUrl& url, const QString& canonicalFolder)
{
    if (!url.isLocalFile() || canonicalFolder.isEmpty())
        return false;
    // Only files that exist, resolved through links, directly or deeper in the
    // folder; a path that cannot be resolved is outside.
    const QString resolved = resolvedPath(url.toLocalFile()).value_or(QString());
    const QString prefix = canonicalFolder.endsWith(u'/') ? canonicalFolder : canonicalFolder + u'/';
    return !resolved.isEmpty() && resolved.startsWith(prefix);
}

void HtmlPreviewInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info)
{
    const bool allowed = allows(info.requestUrl(), m_folder);
    if (!allowed) {
        logDebug(fileViewer) << "blocked preview request: " << info.requestUrl().scheme();
        info.block(true);
    }
    emit requestDecided(info.requestUrl(), allowed);
}

HtmlPreviewPolicy::HtmlPreviewPolicy(QObject* parent) : QObject(parent), m_interceptor(new HtmlPreviewInterceptor(this)) {}

QObject* HtmlPreviewPolicy::profile() const { return m_profile.data(); }

void HtmlPreviewPolicy::setProfile(QObject* profile)
{
    m_profile = qobject_cast<QQuickWebEngineProfile*>(profile);
    if (m_profile)
        m_profile->setUrlRequestInterceptor(m_interceptor);
    emit changed();
}

void HtmlPreviewPolicy::setFolder(const QString& folder)
{
    m_folder = folder;
    m_interceptor->setFolder(folder);
    emit changed();
}

} // namespace velmo
