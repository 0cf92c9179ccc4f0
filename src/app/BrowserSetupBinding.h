#pragma once
// The browser panel's "set up" flag follows the "browserSetup" setting both
// ways: the panel starts from the stored value, finishing the set-up stores
// it, and a change of the setting reaches the panel.
#include <QMetaObject>

namespace velmo {

class AppEnvironmentSettings;
class BrowserPanelModel;

// The returned connection keeps the panel following the setting; disconnect
// it before binding again. The settings object is held weakly.
QMetaObject::Connection bindBrowserSetup(AppEnvironmentSettings& settings, BrowserPanelModel& panel);

} // namespace velmo
