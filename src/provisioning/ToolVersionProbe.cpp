#include "provisioning/ToolVersionProbe.h"

#include "agents/providers/ChildProcessRunner.h"
#include "provisioning/VersionText.h"

#include <QRegularExpression>

namespace velmo {

std::optional<QString> parseToolVersion(const QByteArray& output)
{
    static const QRegularExpression version(QStringLiteral("\\b[0-9]+\\.[0-9]+(\\.[0-9]+)*(-[0-9A-Za-z.]+)?"));
    const QRegularExpressionMatch match = version.match(QString::fromUtf8(output));
    if (!match.hasMatch() || !isSafeVersionText(match.captured()))
        return std::nullopt;
    return match.captured();
}

QCoro::Task<std::optional<QString>> readToolVersion(QString executable, std::optional<QProcessEnvironment> environment)
{
    ChildProcessRequest request;
    request.program = executable;
    request.arguments = {QStringLiteral("--version")};
    request.environment = co_await childEnvironment(environment);
    const ChildProcessOutcome outcome = co_await runChildProcess(request);
    if (!outcome.succeeded())
        co_return std::nullopt;
    co_return parseToolVersion(outcome.standardOutput);
}

} // namespace velmo
