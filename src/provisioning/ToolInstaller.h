#pragma once
// The file steps of a tool install, each run on a worker thread and awaited:
// verifying a download's SHA-256, unpacking one archive member, and putting
// the executable in place by an atomic rename inside the tool folder (the
// old tool stays usable until the new one replaces it in one step).
#include "provisioning/CLIDownloadError.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velmo::installer {

using StepError = std::optional<CLIDownloadError>;

// Creates the tool folder with permissions 0700 when it is missing; an
// existing folder keeps its permissions.
StepError ensureBinDirectory(const QString& folder);

// Blocking forms, for worker threads and benchmarks.
// Compares the file's SHA-256 with `expectedHex` (either letter case); on a
// mismatch the file is deleted.
StepError verifySha256(const QString& file, const QString& expectedHex);
// Lists the archive, refuses it unless it is safe, then writes `member` to `staging`.
StepError unpackMember(const QString& archive, const QString& member, const QString& staging);
// Makes `staging` 0755 and renames it over `destination` (same folder).
StepError placeExecutable(const QString& staging, const QString& destination);

// The same steps on a worker thread.
QCoro::Task<StepError> verifySha256Async(QString file, QString expectedHex);
QCoro::Task<StepError> unpackMemberAsync(QString archive, QString member, QString staging);
QCoro::Task<StepError> placeExecutableAsync(QString staging, QString destination);

} // namespace velmo::installer
