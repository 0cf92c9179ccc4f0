#pragma once
// The version an installed agent tool reports for itself with `--version`
// ("2.1.0 (Claude Code)", "codex-cli 0.46.0").
#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velmo {

// The first dotted version in the output, when it is a plain version text.
std::optional<QString> parseToolVersion(const QByteArray& output);

// Runs `<executable> --version` (the login environment unless one is given).
QCoro::Task<std::optional<QString>> readToolVersion(QString executable, std::optional<QProcessEnvironment> environment);

} // namespace velmo
