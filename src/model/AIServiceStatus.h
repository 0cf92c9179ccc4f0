#pragma once
// An agent service's installation state and the errors its operations report.
#include "model/AIProvider.h"
#include <QString>

namespace velmo {

struct AIServiceStatus {
    enum class Kind { error, notInstalled, installed, authenticated };
    Kind kind = Kind::notInstalled;
    QString message; // only for error

    static AIServiceStatus error(const QString& message) { return {Kind::error, message}; }
    static AIServiceStatus notInstalled() { return {Kind::notInstalled, {}}; }
    static AIServiceStatus installed() { return {Kind::installed, {}}; }
    static AIServiceStatus authenticated() { return {Kind::authenticated, {}}; }

    friend bool operator==(const AIServiceStatus& a, const AIServiceStatus& b)
    {
        return a.kind == b.kind && (a.kind != Kind::error || a.message == b.message);
    }
};

struct AIServiceError {
    // stopped: the turn ended because its service was stopped (the user's Stop,
    // a reset), not because it failed; whoever stopped it tells the user.
    enum class Kind { notInstalled, failedToStart, failedToSend, parseError, unsupportedOperation, processNotRunning, stopped };
    Kind kind = Kind::processNotRunning;
    AIProvider provider = AIProvider::claude; // for notInstalled
    QString detail;                           // for the cases that carry a text

    static AIServiceError notInstalled(AIProvider p) { return {Kind::notInstalled, p, {}}; }
    static AIServiceError failedToStart(const QString& d) { return {Kind::failedToStart, {}, d}; }
    static AIServiceError failedToSend(const QString& d) { return {Kind::failedToSend, {}, d}; }
    static AIServiceError parseError(const QString& d) { return {Kind::parseError, {}, d}; }
    static AIServiceError unsupportedOperation(const QString& d) { return {Kind::unsupportedOperation, {}, d}; }
    static AIServiceError processNotRunning() { return {Kind::processNotRunning, {}, {}}; }
    static AIServiceError stopped() { return {Kind::stopped, {}, {}}; }

    friend bool operator==(const AIServiceError&, const AIServiceError&) = default;
};

// The fixed English text of an error, with its payload.
QString describe(const AIServiceError& error);

} // namespace velmo
