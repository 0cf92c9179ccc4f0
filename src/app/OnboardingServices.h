#pragma once
// The onboarding's services over the app's real ones: the environment's agent
// and configuration services, the tools' sign-in and download, analytics, the
// settings and the delegate's tray item.
#include "onboarding/SetupViewModel.h"

namespace velmo {

class AIServiceProtocol;
class AppDelegate;
class AppEnvironment;
class SettingsStore;

// The set-up's view of the agent service: its check, and the check the wait
// for the user's own install makes with the login environment captured anew.
std::shared_ptr<SetupAgentTool> setupAgentTool(std::shared_ptr<AIServiceProtocol> service);

// The keys the setup steps show: the stored global bindings, else their defaults.
SetupKeyGuide setupKeyGuide(const SettingsStore& settings);

// A new controller for one showing of the setup window; the delegate's tray
// item is the icon its hand-off step points at.
SetupViewModel* makeSetupViewModel(AppEnvironment& environment, AppDelegate& delegate, const QStringList& arguments,
                                   QObject* parent);

} // namespace velmo
