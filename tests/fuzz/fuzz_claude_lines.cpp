// Claude Code's stream-json output: each line of the input is one line the
// agent tool wrote.
#include "FuzzTarget.h"
#include "agents/providers/ClaudeMessageParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const velmo::ClaudeMessageParser parser;
    for (const QByteArray& line : velmo::fuzz::bytesOf(data, size).split('\n'))
        parser.parseAll(QString::fromUtf8(line));
    return 0;
}
