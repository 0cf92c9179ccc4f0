#include "rendering/mermaid/MermaidWebProfiles.h"

#include "rendering/mermaid/MermaidDocumentScheme.h"

#include <QtWebEngineQuick/qquickwebengineprofile.h>

namespace velmo {

namespace {
QQuickWebEngineProfile* makeProfile(QObject* parent)
{
    auto* profile = new QQuickWebEngineProfile(parent); // no storage name: off the record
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
