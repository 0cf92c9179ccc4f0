#pragma once
// One fuzz target: a source file defining LLVMFuzzerTestOneInput. libFuzzer
// calls it with generated inputs; the ordinary build's replay program calls it
// with every saved input. A broken invariant aborts, which both report.
#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace velmo::fuzz {

// The input without a copy; valid for the call only.
inline QByteArray bytesOf(const uint8_t* data, size_t size)
{
    return QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// Reports the broken invariant and aborts.
[[noreturn]] void fail(const char* invariant, const QByteArray& detail = {});

inline void require(bool holds, const char* invariant, const QByteArray& detail = {})
{
    if (!holds)
        fail(invariant, detail);
}

} // namespace velmo::fuzz
