#pragma once
// The in-app browser as the app builds it: the one shared web profile, the
// controller with its tabs on real web views, and the panel's state, wired to
// the environment (active thread, memory, project folder, user mode) and to
// the panel window service (show and hide the browser panel).
#include "browser/BrowserPanelModel.h"
#include "browser/BrowserProfile.h"
#include "browser/InAppBrowserController.h"

#include <QPointer>
#include <memory>

class QQmlEngine;

namespace velmo {

class AppEnvironment;
class ContentHosting;
class PanelWindowService;

class AppBrowser {
public:
    AppBrowser(QQmlEngine& engine, const QString& storageFolder);
    ~AppBrowser();

    InAppBrowserController& controller() { return *m_controller; }
    BrowserPanelModel& panelModel() { return *m_panel; }
    BrowserProfile& profile() { return *m_profile; }

    // Points the browser's hooks at this environment and panel service; both
    // are held weakly.
    // `content` opens analyses and serves the overlay's Analyze and Save.
    void wire(AppEnvironment* environment, PanelWindowService* service, ContentHosting* content = nullptr);

private:
    std::unique_ptr<BrowserProfile> m_profile;
    std::unique_ptr<InAppBrowserController> m_controller;
    std::unique_ptr<BrowserPanelModel> m_panel;
    QMetaObject::Connection m_setupFollow;
    QMetaObject::Connection m_servicesFollow;
};

} // namespace velmo
