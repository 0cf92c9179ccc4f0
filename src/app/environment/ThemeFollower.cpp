#include "app/environment/ThemeFollower.h"

#include "app/environment/AppEnvironmentSettings.h"
#include "ui/theme/ControlPalette.h"
#include "ui/theme/Theme.h"

namespace velmo {

void followLayoutStyle(AppEnvironmentSettings& settings, Theme& theme)
{
    theme.setLayoutStyle(settings.layoutStyle());
    QObject::connect(&settings, &AppEnvironmentSettings::layoutStyleChanged, &theme,
        [&settings, &theme] { theme.setLayoutStyle(settings.layoutStyle()); });
    // Qt's own controls and the tray menu draw in the same style; the link
    // ends with the settings.
    new ControlPaletteFollower(theme, &settings);
}

} // namespace velmo
