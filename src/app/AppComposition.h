#pragma once
// The running app's parts and their wiring: the application delegate, the
// app-wide environment, the object store, the chat state that follows the
// active workspace, the settings window and the setup gate with its root
// window. `main` makes one for the process; a test can make one, drive it
// and make another over the same files, as a restart would.
#include "app/analytics/AnalyticsConfig.h"
#include "persistence/StoreError.h"
#include "provisioning/ReleaseHosts.h"
#include "shell/zen/ZenSite.h"

#include <QString>
#include <memory>
#include <optional>

class QApplication;
class QQmlEngine;
class QWindow;

namespace velmo {

class AppDelegate;
class AppEnvironment;
class ChatViewModel;
class MobileRelayService;
class ObjectStore;
class SingleInstance;

class AppComposition {
public:
    // Makes the delegate and the environment (which honours -factoryReset
    // before any setting is read); `instance` answers later launches. The
    // version service is asked at `releaseHosts`, zen mode plays from
    // `zenSite` and usage events go to `analytics` (a test's own servers).
    explicit AppComposition(SingleInstance& instance, const ReleaseHosts& releaseHosts = ReleaseHosts::defaults(),
        const ZenSite& zenSite = ZenSite::standard(), const AnalyticsConfig& analytics = AnalyticsConfig::builtIn());
    // What the process readies once: before the application object exists,
    // and right after.
    static void prepareProcess();
    static void prepareApplication(QApplication& application);
    ~AppComposition();
    AppComposition(const AppComposition&) = delete;
    AppComposition& operator=(const AppComposition&) = delete;

    // Opens the store and shows the setup window or the panels; when the store
    // cannot be opened returns why and nothing is shown.
    std::optional<StoreFailure> start();
    // What the app does as it quits (also run when the application quits).
    void terminate();

    QQmlEngine& engine();
    AppDelegate& delegate();
    AppEnvironment& environment();
    ChatViewModel* chat() const;
    ObjectStore* store() const;
    QWindow* rootWindow() const;
    // None until the panels are up.
    MobileRelayService* mobileRelay() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m;
};

} // namespace velmo
