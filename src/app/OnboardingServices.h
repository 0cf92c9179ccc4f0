#pragma once
// The onboarding's services over the app's real ones: the environment's agent
// and configuration services, the tools' sign-in and download, analytics and
// the settings.
#include "onboarding/SetupViewModel.h"

namespace velmo {

class AppEnvironment;
class SettingsStore;

// The keys the setup steps show: the stored global bindings, else their defaults.
SetupKeyGuide setupKeyGuide(const SettingsStore& settings, bool trayAvailable);

// A new controller for one showing of the setup window.
SetupViewModel* makeSetupViewModel(AppEnvironment& environment, const QStringList& arguments, QObject* parent);

} // namespace velmo
