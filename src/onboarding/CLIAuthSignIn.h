#pragma once
// The setup's sign-in step over the agent tools' own login (`CLIAuthService`).
#include "onboarding/SetupServices.h"
#include "provisioning/CLIAuthService.h"

#include <QProcessEnvironment>
#include <optional>

namespace velmo {

class CLIAuthSignIn : public SetupSignIn {
public:
    // The tools run in `environment` when one is given, else in the login environment.
    explicit CLIAuthSignIn(const std::optional<QProcessEnvironment>& environment = std::nullopt);

    QCoro::Task<bool> isSignedIn(AIProvider provider, QString executable) override;
    QCoro::Task<> startLogin(AIProvider provider, QString executable) override;
    State state() const override { return State(int(m_service.state())); }
    QString failureMessage() const override { return m_service.failureMessage(); }
    QString loginUrl() const override;
    void cleanupLogin() override { m_service.cleanupLogin(); }

private:
    CLIAuthService m_service;
};

} // namespace velmo
