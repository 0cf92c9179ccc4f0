#include "onboarding/SetupState.h"

namespace velmo {

using K = SetupState::Kind;

namespace {

QString yesNo(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace

std::optional<SetupState> SetupState::fromStepId(const QString& stepId)
{
    if (stepId == u"idle") return of(K::idle);
    if (stepId == u"aiCheck") return of(K::checkingClaude);
    if (stepId == u"provider") return of(K::selectingProvider);
    if (stepId == u"download") return downloading(0.5);
    if (stepId == u"manualInstall") return of(K::waitingForManualInstall);
    if (stepId == u"auth") return of(K::authenticating);
    if (stepId == u"mcp") return of(K::configuringMCP);
    if (stepId == u"layout") return of(K::layoutHotkeys);
    if (stepId == u"handoff") return of(K::handoff);
    if (stepId == u"failed") return failed(SetupError::unknown(QStringLiteral("Debug forced failure")));
    return std::nullopt;
}

QString SetupState::title() const
{
    switch (kind) {
    case K::idle: return QStringLiteral("Starting");
    case K::checkingClaude:
    case K::claudeCheckComplete: return QStringLiteral("Checking AI");
    case K::selectingProvider: return QStringLiteral("Select Provider");
    case K::waitingForManualInstall: return QStringLiteral("Waiting for Install");
    case K::downloading: return QStringLiteral("Downloading");
    case K::downloadFailed: return QStringLiteral("Download Failed");
    case K::checkingAuth: return QStringLiteral("Checking Login");
    case K::authenticating: return QStringLiteral("Sign In");
    case K::authComplete: return QStringLiteral("Signed In");
    case K::configuringMCP:
    case K::configurationComplete: return QStringLiteral("Configuring");
    case K::layoutHotkeys: return QStringLiteral("Layout & Hotkeys");
    case K::handoff: return QStringLiteral("You're all set");
    case K::failed: return QStringLiteral("Setup Failed");
    }
    return {};
}

QString SetupState::subtitle() const
{
    switch (kind) {
    case K::idle: return QStringLiteral("Starting setup...");
    case K::checkingClaude: return QStringLiteral("Checking if AI CLI is available on your system...");
    case K::claudeCheckComplete: return flag ? QStringLiteral("AI CLI is ready!") : QStringLiteral("AI CLI needs setup.");
    case K::selectingProvider: return QStringLiteral("Choose your AI provider to get started.");
    case K::waitingForManualInstall: return QStringLiteral("Checking for installation...");
    case K::downloading: return QStringLiteral("Downloading AI CLI...");
    case K::downloadFailed: return QStringLiteral("Download failed: ") + message;
    case K::checkingAuth: return QStringLiteral("Checking authentication...");
    case K::authenticating: return QStringLiteral("Sign in to your account to continue.");
    case K::authComplete: return flag ? QStringLiteral("Successfully signed in!") : QStringLiteral("Sign in skipped.");
    case K::configuringMCP: return QStringLiteral("Setting up VELMO integration...");
    case K::configurationComplete:
        if (flag)
            return QStringLiteral("Configuration complete!");
        return error.value_or(QStringLiteral("Configuration failed."));
    case K::layoutHotkeys: return QStringLiteral("Customize your workspace layout and learn the key shortcuts.");
    case K::handoff: return QStringLiteral("Velmo lives in your menu bar — press your hotkey to summon it any time.");
    case K::failed: return failure.errorDescription();
    }
    return {};
}

QString SetupState::stepId() const
{
    switch (kind) {
    case K::idle: return QStringLiteral("idle");
    case K::checkingClaude:
    case K::claudeCheckComplete: return QStringLiteral("aiCheck");
    case K::selectingProvider: return QStringLiteral("provider");
    case K::waitingForManualInstall: return QStringLiteral("manualInstall");
    case K::downloading:
    case K::downloadFailed: return QStringLiteral("download");
    case K::checkingAuth:
    case K::authenticating:
    case K::authComplete: return QStringLiteral("auth");
    case K::configuringMCP:
    case K::configurationComplete: return QStringLiteral("mcp");
    case K::layoutHotkeys: return QStringLiteral("layout");
    case K::handoff: return QStringLiteral("handoff");
    case K::failed: return QStringLiteral("failed");
    }
    return {};
}

QString SetupState::caseName() const
{
    switch (kind) {
    case K::idle: return QStringLiteral("idle");
    case K::checkingClaude: return QStringLiteral("checkingClaude");
    case K::claudeCheckComplete: return QStringLiteral("claudeCheckComplete");
    case K::selectingProvider: return QStringLiteral("selectingProvider");
    case K::waitingForManualInstall: return QStringLiteral("waitingForManualInstall");
    case K::downloading: return QStringLiteral("downloading");
    case K::downloadFailed: return QStringLiteral("downloadFailed");
    case K::checkingAuth: return QStringLiteral("checkingAuth");
    case K::authenticating: return QStringLiteral("authenticating");
    case K::authComplete: return QStringLiteral("authComplete");
    case K::configuringMCP: return QStringLiteral("configuringMCP");
    case K::configurationComplete: return QStringLiteral("configurationComplete");
    case K::layoutHotkeys: return QStringLiteral("layoutHotkeys");
    case K::handoff: return QStringLiteral("handoff");
    case K::failed: return QStringLiteral("failed");
    }
    return {};
}

QString SetupState::debugText() const
{
    const QString name = caseName();
    switch (kind) {
    case K::claudeCheckComplete: return name + QStringLiteral("(ready: %1)").arg(yesNo(flag));
    case K::downloading: return name + QStringLiteral("(progress: %1)").arg(progress);
    case K::downloadFailed: return name + QStringLiteral("(\"%1\")").arg(message);
    case K::authComplete: return name + QStringLiteral("(success: %1)").arg(yesNo(flag));
    case K::configurationComplete:
        return name + QStringLiteral("(success: %1, error: %2)")
            .arg(yesNo(flag), error ? QStringLiteral("\"%1\"").arg(*error) : QStringLiteral("nil"));
    case K::failed: return name + QStringLiteral("(\"%1\")").arg(failure.errorDescription());
    default: return name;
    }
}

bool SetupState::canTransition(const SetupState& to) const
{
    if (to.kind == K::failed)
        return true;
    const K r = to.kind;
    switch (kind) {
    case K::idle: return r == K::checkingClaude;
    case K::checkingClaude: return r == K::claudeCheckComplete;
    case K::claudeCheckComplete:
        return flag ? (r == K::checkingAuth || r == K::configuringMCP) : r == K::selectingProvider;
    case K::selectingProvider:
        return r == K::downloading || r == K::checkingClaude || r == K::waitingForManualInstall;
    case K::waitingForManualInstall: return r == K::checkingClaude || r == K::selectingProvider;
    case K::downloading: return r == K::downloading || r == K::downloadFailed || r == K::checkingClaude;
    case K::downloadFailed:
        return r == K::downloading || r == K::selectingProvider || r == K::waitingForManualInstall;
    case K::checkingAuth: return r == K::authenticating || r == K::authComplete || r == K::configuringMCP;
    case K::authenticating: return r == K::authComplete;
    case K::authComplete: return r == K::configuringMCP;
    case K::configuringMCP: return r == K::configurationComplete;
    case K::configurationComplete: return flag ? r == K::layoutHotkeys : r == K::configuringMCP;
    case K::layoutHotkeys: return r == K::handoff;
    case K::handoff: return false;
    case K::failed: return r == K::idle;
    }
    return false;
}

bool SetupState::operator==(const SetupState& other) const
{
    if (kind != other.kind)
        return false;
    switch (kind) {
    case K::claudeCheckComplete:
    case K::authComplete: return flag == other.flag;
    case K::downloading: return progress == other.progress;
    case K::downloadFailed: return message == other.message;
    case K::configurationComplete: return flag == other.flag && error == other.error;
    case K::failed: return failure == other.failure;
    default: return true;
    }
}

} // namespace velmo
