#pragma once
// Keeps the views' theme on the layout style the user chose.
namespace velmo {

class AppEnvironmentSettings;
class Theme;

// Sets the theme to the settings' style now and on every change after, and
// keeps Qt's own controls on it; the link ends with either object.
void followLayoutStyle(AppEnvironmentSettings& settings, Theme& theme);

} // namespace velmo
