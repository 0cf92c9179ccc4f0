#include "rendering/mermaid/MermaidWebProfiles.h"

#include "rendering/mermaid/MermaidDocumentScheme.h"
#include "platform/SharedGraphicsContext.h"

#include <QtWebEngineQuick/qquickwebengineprofile.h>

namespace velmo {

namespace {
QQuickWebEngineProfile* makeProfile(QObject* parent)
{
    // No storage name: off the record.
    auto* profile = SharedGraphicsContext::newWebProfile<QQuickWebEngineProfile>(parent);
    profile->setHttpCacheType(QQuickWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QQuickWebEngineProfile::NoPersistentCookies);
    profile->installUrlSchemeHandler(kMermaidDocumentScheme, &MermaidDocumentScheme::shared());
    return profile;
}
} // namespace

MermaidWebProfiles::MermaidWebProfiles(QObject* parent)
    : QObject(parent)
    , m_display(makeProfile(this))
    , m_zoom(makeProfile(this))
{
}

} // namespace velmo
