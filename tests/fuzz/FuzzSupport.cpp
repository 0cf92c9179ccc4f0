#include "FuzzTarget.h"

#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

namespace velmo::fuzz {

void fail(const char* invariant, const QByteArray& detail)
{
    std::fprintf(stderr, "fuzz: invariant broken: %s\n%s\n", invariant, detail.constData());
    std::abort();
}

namespace {

// Parsers log what they skip; millions of inputs would drown the fuzzer's own
// report, and logging is not what is under test.
void dropMessage(QtMsgType, const QMessageLogContext&, const QString&) {}
const bool silenced = (qInstallMessageHandler(dropMessage), true);

} // namespace

} // namespace velmo::fuzz
