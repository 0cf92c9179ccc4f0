#include "app/environment/ThemeFollower.h"

#include "app/environment/AppEnvironmentSettings.h"
#include "ui/theme/Theme.h"

namespace velmo {

void followLayoutStyle(AppEnvironmentSettings& settings, Theme& theme)
{
    theme.setLayoutStyle(settings.layoutStyle());
    QObject::connect(&settings, &AppEnvironmentSettings::layoutStyleChanged, &theme,
        [&settings, &theme] { theme.setLayoutStyle(settings.layoutStyle()); });
}

} // namespace velmo
