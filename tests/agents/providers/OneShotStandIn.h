#pragma once
// A stand-in for the managed `claude` that one-shot runs start: it records
// what it was started with, then answers as the FAKE_MODE variable says.
#include "agents/providers/OneShotRunner.h"
#include "support/TestFiles.h"

#include <QProcessEnvironment>
#include <QString>

namespace velmo::test {

// Installs the stand-in as the managed `claude` (or at `at`). It writes its arguments
// (NUL-separated) to `<out>/args`, its working folder to `<out>/pwd` and its
// standard input to `<out>/stdin`, then runs `caseArms`: the arms of a
// `case "$FAKE_MODE" in ... esac`, one per line, such as
// `  title) printf 'A title\n';;`.
inline void installOneShotStandIn(const QString& out, const QString& caseArms, QString at = {})
{
    const QString script = QStringLiteral(R"SH(#!/bin/sh
printf '%s\0' "$@" > "%1/args"
pwd > "%1/pwd"
cat > "%1/stdin"
case "$FAKE_MODE" in
%2esac
)SH").arg(out, caseArms);
    writeFile(at.isEmpty() ? OneShotRunner::claudeExecutable() : at, script.toUtf8(), true);
}

// The environment a one-shot run starts the stand-in with: the system's tools
// only, and `mode` as FAKE_MODE.
inline QProcessEnvironment oneShotEnvironment(const QString& mode)
{
    QProcessEnvironment env;
    env.insert("PATH", "/usr/bin:/bin");
    env.insert("FAKE_MODE", mode);
    return env;
}

} // namespace velmo::test
