#pragma once
// One state of the onboarding: its case, the values it carries, the texts the
// window shows for it, its step id and the fixed table of allowed moves.
#include "onboarding/SetupError.h"

#include <QString>
#include <optional>

namespace velmo {

struct SetupState {
    enum class Kind {
        idle, checkingClaude, claudeCheckComplete, selectingProvider, waitingForManualInstall, downloading,
        downloadFailed, checkingAuth, authenticating, authComplete, configuringMCP, configurationComplete,
        layoutHotkeys, handoff, failed,
    };
    Kind kind = Kind::idle;
    // ready (claudeCheckComplete) or success (authComplete, configurationComplete).
    bool flag = false;
    double progress = 0.0;
    // The failure message of downloadFailed.
    QString message;
    // The error text of configurationComplete.
    std::optional<QString> error;
    SetupError failure;

    static SetupState of(Kind kind) { return SetupState{kind}; }
    static SetupState claudeCheckComplete(bool ready) { return {Kind::claudeCheckComplete, ready}; }
    static SetupState downloading(double progress) { return {Kind::downloading, false, progress}; }
    static SetupState downloadFailed(const QString& message) { return {Kind::downloadFailed, false, 0.0, message}; }
    static SetupState authComplete(bool success) { return {Kind::authComplete, success}; }
    static SetupState configurationComplete(bool success, std::optional<QString> error)
    {
        return {Kind::configurationComplete, success, 0.0, {}, std::move(error)};
    }
    static SetupState failed(const SetupError& error) { return {Kind::failed, false, 0.0, {}, {}, error}; }
    // The debug state of a step id, or none.
    static std::optional<SetupState> fromStepId(const QString& stepId);

    QString title() const;
    QString subtitle() const;
    QString stepId() const;
    // The case name, e.g. "downloading".
    QString caseName() const;
    // The case name with its values, e.g. "claudeCheckComplete(ready: true)".
    QString debugText() const;
    bool canTransition(const SetupState& to) const;

    bool operator==(const SetupState& other) const;
};

} // namespace velmo
