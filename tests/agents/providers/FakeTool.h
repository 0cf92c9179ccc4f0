#pragma once
// A stand-in agent tool: a shell script installed as the managed `claude` in
// the test's home, whose behaviour FAKE_MODE picks. It records its arguments,
// identity variables, working folder and standard input under FAKE_OUT.
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

namespace velmo::test {

// What the "refuses" mode's tool says last, as a failed exit repeats it: its
// last six lines, the long one cut short.
inline QString refusalLines()
{
    return QStringLiteral("checking 4\nchecking 5\nchecking 6\nchecking 7\n") + QString(300, u'x')
        + QStringLiteral("\n--dangerously-skip-permissions cannot be used with root/sudo privileges for security reasons");
}

inline QString installFakeTool(const QString& word)
{
    const QString folder = QDir::homePath() + "/.velmo/bin";
    QDir().mkpath(folder);
    const QString path = folder + "/" + word;
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(R"SH(#!/bin/sh
out="$FAKE_OUT"
printf '%s\0' "$@" > "$out/args"
printf '%s\0' "$VELMO_AGENT_ID" "$VELMO_AGENT_NAME" "$VELMO_THREAD_ID" > "$out/env"
pwd > "$out/pwd"
case "$FAKE_MODE" in
  lines)
    # The real tool's opening line: protocol whose capabilities name an error.
    cat "$FAKE_PROTOCOL_LINES"
    printf '{"type":"system","session_id":"sess-1"}\n{"type":"assistant","message":{"content":[{"type":"text","text":"Hi"}]}}\n'
    printf '   \t\n\nnot json\nplain Error here\nERROR upper\n'
    printf '\377\376 error\n'
    # More protocol that names an error but is none: a status event, an array.
    printf '{"type":"system","subtype":"status","error_count":0}\n["error"]\n'
    printf '{"type":"result","result":"done"}'
    exit 1;;
  echo)
    while IFS= read -r line; do
      printf '%s\n' "$line" >> "$out/stdin"
      printf '{"type":"result","result":"got","session_id":"sess-2"}\n'
    done;;
  group)
    sleep 300 &
    echo $! > "$out/child"
    wait;;
  ok)
    exit 0;;
  refuses)
    # A tool that will not start says why on its error output, after other lines.
    for i in 0 1 2 3 4 5 6 7; do echo "checking $i" >&2; done
    head -c 1000 /dev/zero | tr '\0' x >&2; echo >&2
    echo '--dangerously-skip-permissions cannot be used with root/sudo privileges for security reasons' >&2
    exit 1;;
  secondHangs)
    # Answers its first turn; the next one works on until it is stopped.
    if [ -e "$out/answered" ]; then
      sleep 300 &
      echo $! > "$out/child"
      wait
    fi
    touch "$out/answered"
    printf '{"type":"item.completed","item":{"id":"item_0","type":"agent_message","text":"Hello."}}\n'
    printf '{"type":"turn.completed","usage":{"input_tokens":1,"output_tokens":1}}\n';;
  lingers)
    # Answers the turn, then takes a while to end, as a tool closing its servers does.
    echo start >> "$out/runs"
    printf '{"type":"turn.completed","usage":{"input_tokens":1,"output_tokens":1}}\n'
    sleep 1
    echo end >> "$out/runs";;
esac
)SH");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// The environment a service gives its fake tool.
inline QProcessEnvironment fakeToolEnvironment(const QString& mode, const QString& outFolder)
{
    QProcessEnvironment environment;
    environment.insert("PATH", "/usr/bin:/bin");
    environment.insert("HOME", QDir::homePath());
    environment.insert("FAKE_MODE", mode);
    environment.insert("FAKE_OUT", outFolder);
    environment.insert("FAKE_PROTOCOL_LINES", sourceDir() + "/tests/agents/providers/fixtures/claude/init.jsonl");
    return environment;
}

} // namespace velmo::test
