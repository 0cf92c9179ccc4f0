#pragma once
// A SQLite file layer that gathers a transaction's WAL frames into one write.
//
// SQLite writes each WAL frame as two calls, a 24-byte header and the page,
// so a commit that changes ten B-trees costs twenty system calls and as many
// partial page-cache updates. Under this layer the frames of a transaction
// collect in memory and reach the file in one write when the commit frame
// comes, which is before SQLite publishes the commit to other connections:
// what another connection can see is always on file. Anything that reads,
// sizes, truncates, syncs or closes the WAL sees the gathered frames first.
//
// Only WAL files are wrapped; the database file and everything else go
// straight to the system's layer. A store opts in by opening its file as
// `uriFor(path)` with URI names allowed.
#include <QString>

namespace velmo::WalWriteBuffer {

// The name the layer is registered under (done once, on first use).
const char* vfsName();

// `path` as a SQLite URI that opens it through the layer.
QString uriFor(const QString& path);

} // namespace velmo::WalWriteBuffer
