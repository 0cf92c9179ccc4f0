#include "persistence/WalWriteBuffer.h"

#include <QUrl>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace velmo::WalWriteBuffer {

namespace {

constexpr int kFrameHeaderSize = 24;
// Past this many gathered bytes (a transaction larger than the page cache
// spills frames early) the run is written out before it grows further.
constexpr size_t kMaxRun = 1 << 20;
// The system's layer writes at most 128 KiB less one byte per call (it
// reports a longer write as a full disk), so a run goes out in pieces.
constexpr size_t kMaxWrite = 124 * 1024;

sqlite3_vfs* g_system = nullptr;
sqlite3_vfs g_layer;

// A WAL file: the system's file lives right after this header, in the
// memory SQLite allocates for the layer's files.
struct WalFile {
    sqlite3_file base;
    sqlite3_file* real;
    std::vector<char>* run; // gathered bytes, contiguous from runStart
    sqlite3_int64 runStart;
    // After a commit frame's header every write goes straight to the file
    // until the next transaction's first frame: the commit frame, and any
    // padding SQLite adds after it, must be on file when the write returns.
    bool writeThrough;
};

constexpr size_t kHeaderSize = (sizeof(WalFile) + 7) & ~size_t(7);

WalFile* walFile(sqlite3_file* file)
{
    return reinterpret_cast<WalFile*>(file);
}

int flush(WalFile* file)
{
    int status = SQLITE_OK;
    for (size_t done = 0; done < file->run->size() && status == SQLITE_OK; done += kMaxWrite) {
        const size_t piece = std::min(kMaxWrite, file->run->size() - done);
        status = file->real->pMethods->xWrite(file->real, file->run->data() + done, int(piece),
                                              file->runStart + sqlite3_int64(done));
    }
    file->run->clear();
    return status;
}

bool isCommitFrameHeader(const void* data, int size)
{
    if (size != kFrameHeaderSize)
        return false;
    // Bytes 4 to 7 hold the database size after a commit, zero otherwise.
    const auto* bytes = static_cast<const unsigned char*>(data);
    return (bytes[4] | bytes[5] | bytes[6] | bytes[7]) != 0;
}

int gather(WalFile* file, const void* data, int size, sqlite3_int64 offset)
{
    const sqlite3_int64 runEnd = file->runStart + sqlite3_int64(file->run->size());
    if (!file->run->empty() && (offset != runEnd || file->run->size() + size_t(size) > kMaxRun)) {
        if (const int status = flush(file); status != SQLITE_OK)
            return status;
    }
    if (file->run->empty())
        file->runStart = offset;
    const auto* bytes = static_cast<const char*>(data);
    file->run->insert(file->run->end(), bytes, bytes + size);
    return SQLITE_OK;
}

int walWrite(sqlite3_file* handle, const void* data, int size, sqlite3_int64 offset)
{
    WalFile* file = walFile(handle);
    if (isCommitFrameHeader(data, size)) {
        // The commit frame's page follows: it goes out with everything before it.
        file->writeThrough = false;
        if (const int status = gather(file, data, size, offset); status != SQLITE_OK)
            return status;
        file->writeThrough = true;
        return SQLITE_OK;
    }
    if (size == kFrameHeaderSize || offset == 0)
        file->writeThrough = false; // the next transaction's first frame, or a restarted log
    if (!file->writeThrough)
        return gather(file, data, size, offset);
    if (file->run->empty())
        return file->real->pMethods->xWrite(file->real, data, size, offset);
    // The commit frame's page joins the gathered run, which then goes out whole.
    if (const int status = gather(file, data, size, offset); status != SQLITE_OK)
        return status;
    return flush(file);
}

int walClose(sqlite3_file* handle)
{
    WalFile* file = walFile(handle);
    const int flushed = flush(file);
    const int closed = file->real->pMethods->xClose(file->real);
    delete file->run;
    file->run = nullptr;
    return flushed != SQLITE_OK ? flushed : closed;
}

int walRead(sqlite3_file* handle, void* data, int size, sqlite3_int64 offset)
{
    WalFile* file = walFile(handle);
    if (const int status = flush(file); status != SQLITE_OK)
        return status;
    return file->real->pMethods->xRead(file->real, data, size, offset);
}

int walTruncate(sqlite3_file* handle, sqlite3_int64 size)
{
    WalFile* file = walFile(handle);
    if (const int status = flush(file); status != SQLITE_OK)
        return status;
    return file->real->pMethods->xTruncate(file->real, size);
}

int walSync(sqlite3_file* handle, int flags)
{
    WalFile* file = walFile(handle);
    if (const int status = flush(file); status != SQLITE_OK)
        return status;
    return file->real->pMethods->xSync(file->real, flags);
}

int walFileSize(sqlite3_file* handle, sqlite3_int64* size)
{
    WalFile* file = walFile(handle);
    if (const int status = flush(file); status != SQLITE_OK)
        return status;
    return file->real->pMethods->xFileSize(file->real, size);
}

int walLock(sqlite3_file* handle, int level)
{
    sqlite3_file* real = walFile(handle)->real;
    return real->pMethods->xLock(real, level);
}

int walUnlock(sqlite3_file* handle, int level)
{
    sqlite3_file* real = walFile(handle)->real;
    return real->pMethods->xUnlock(real, level);
}

int walCheckReservedLock(sqlite3_file* handle, int* reserved)
{
    sqlite3_file* real = walFile(handle)->real;
    return real->pMethods->xCheckReservedLock(real, reserved);
}

int walFileControl(sqlite3_file* handle, int op, void* argument)
{
    WalFile* file = walFile(handle);
    if (const int status = flush(file); status != SQLITE_OK)
        return status;
    return file->real->pMethods->xFileControl(file->real, op, argument);
}

int walSectorSize(sqlite3_file* handle)
{
    sqlite3_file* real = walFile(handle)->real;
    return real->pMethods->xSectorSize(real);
}

int walDeviceCharacteristics(sqlite3_file* handle)
{
    sqlite3_file* real = walFile(handle)->real;
    return real->pMethods->xDeviceCharacteristics(real);
}

// Version 1: a WAL file is never memory-mapped and has no shared memory.
const sqlite3_io_methods kWalMethods = {
    1,           walClose,         walRead,       walWrite,      walTruncate,       walSync,
    walFileSize, walLock,          walUnlock,     walCheckReservedLock,
    walFileControl, walSectorSize, walDeviceCharacteristics,
    nullptr,     nullptr,          nullptr,       nullptr,       nullptr,           nullptr,
};

int layerOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* handle, int flags, int* outFlags)
{
    if (!(flags & SQLITE_OPEN_WAL)) // the system's file fits in the space given
        return g_system->xOpen(g_system, name, handle, flags, outFlags);
    WalFile* file = walFile(handle);
    file->base.pMethods = nullptr;
    file->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(handle) + kHeaderSize);
    const int status = g_system->xOpen(g_system, name, file->real, flags, outFlags);
    if (status != SQLITE_OK)
        return status;
    file->run = new std::vector<char>();
    // The run's room is set aside once: growing it by doubling would move
    // every gathered byte into memory not yet touched, page by page.
    try {
        file->run->reserve(kMaxRun);
    } catch (const std::bad_alloc&) {
        // it grows as it fills instead
    }
    file->runStart = 0;
    file->writeThrough = false;
    file->base.pMethods = &kWalMethods;
    return SQLITE_OK;
}

int layerDelete(sqlite3_vfs*, const char* name, int syncDirectory)
{
    return g_system->xDelete(g_system, name, syncDirectory);
}

int layerAccess(sqlite3_vfs*, const char* name, int flags, int* result)
{
    return g_system->xAccess(g_system, name, flags, result);
}

int layerFullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return g_system->xFullPathname(g_system, name, size, out);
}

void* layerDlOpen(sqlite3_vfs*, const char* name)
{
    return g_system->xDlOpen(g_system, name);
}

void layerDlError(sqlite3_vfs*, int size, char* message)
{
    g_system->xDlError(g_system, size, message);
}

void (*layerDlSym(sqlite3_vfs*, void* library, const char* symbol))(void)
{
    return g_system->xDlSym(g_system, library, symbol);
}

void layerDlClose(sqlite3_vfs*, void* library)
{
    g_system->xDlClose(g_system, library);
}

int layerRandomness(sqlite3_vfs*, int size, char* out)
{
    return g_system->xRandomness(g_system, size, out);
}

int layerSleep(sqlite3_vfs*, int microseconds)
{
    return g_system->xSleep(g_system, microseconds);
}

int layerCurrentTime(sqlite3_vfs*, double* now)
{
    return g_system->xCurrentTime(g_system, now);
}

int layerGetLastError(sqlite3_vfs*, int size, char* message)
{
    return g_system->xGetLastError ? g_system->xGetLastError(g_system, size, message) : 0;
}

int layerCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* now)
{
    return g_system->xCurrentTimeInt64(g_system, now);
}

void registerLayer()
{
    g_system = sqlite3_vfs_find(nullptr);
    if (!g_system)
        return;
    std::memset(&g_layer, 0, sizeof g_layer);
    g_layer.iVersion = 2;
    g_layer.szOsFile = int(kHeaderSize) + g_system->szOsFile;
    g_layer.mxPathname = g_system->mxPathname;
    g_layer.zName = "velmo-wal-buffer";
    g_layer.xOpen = layerOpen;
    g_layer.xDelete = layerDelete;
    g_layer.xAccess = layerAccess;
    g_layer.xFullPathname = layerFullPathname;
    g_layer.xDlOpen = layerDlOpen;
    g_layer.xDlError = layerDlError;
    g_layer.xDlSym = layerDlSym;
    g_layer.xDlClose = layerDlClose;
    g_layer.xRandomness = layerRandomness;
    g_layer.xSleep = layerSleep;
    g_layer.xCurrentTime = layerCurrentTime;
    g_layer.xGetLastError = layerGetLastError;
    g_layer.xCurrentTimeInt64 = layerCurrentTimeInt64;
    if (sqlite3_vfs_register(&g_layer, 0) != SQLITE_OK)
        g_system = nullptr;
}

} // namespace

const char* vfsName()
{
    static std::once_flag once;
    std::call_once(once, registerLayer);
    return g_system ? g_layer.zName : nullptr;
}

QString uriFor(const QString& path)
{
    const char* layer = vfsName();
    QString uri = QStringLiteral("file://") + QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
    if (layer)
        uri += QStringLiteral("?vfs=") + QLatin1String(layer);
    return uri;
}

} // namespace velmo::WalWriteBuffer
