#include "app/BrowserSetupBinding.h"

#include "app/environment/AppEnvironmentSettings.h"
#include "browser/BrowserPanelModel.h"

#include <QPointer>

namespace velmo {

QMetaObject::Connection bindBrowserSetup(AppEnvironmentSettings& settings, BrowserPanelModel& panel)
{
    const QPointer<AppEnvironmentSettings> env(&settings);
    panel.setBrowserSetup(settings.browserSetup());
    panel.setBrowserSetupStore([env] {
        if (env)
            env->setBrowserSetup(true);
    });
    return QObject::connect(&settings, &AppEnvironmentSettings::browserSetupChanged, &panel,
                            [&panel, env] {
                                if (env)
                                    panel.setBrowserSetup(env->browserSetup());
                            });
}

} // namespace velmo
