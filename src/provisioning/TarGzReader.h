#pragma once
// Reads a gzip-compressed tar archive without the tar program: lists every
// member, and copies one member's bytes out. GNU tar would follow a symlink
// member or write outside its folder; here nothing is written but the one
// member asked for, to the file asked for. Blocking: worker threads only.
#include <QList>
#include <QString>
#include <optional>

namespace velmo {

struct TarMember {
    enum class Type { regular, directory, symlink, hardlink, other };
    QString path; // as stored, "./" prefixes removed
    Type type = Type::other;
    qint64 size = 0;

    bool operator==(const TarMember&) const = default;
};

struct TarListing {
    QList<TarMember> members;
    QString error; // empty when the whole archive read cleanly
};

// Every member in archive order; an error for anything that is not a
// well-formed gzip tar (a bad header checksum, a truncated member, plain data)
// and for a regular member larger than 512 MiB (listing and extracting stop there).
TarListing listTarGz(const QString& archivePath);

// Why `listing` must not be unpacked for `memberName`: a member with an
// absolute or ".." path, the member missing, repeated, or not a regular file.
// Empty when it may.
QString unsafeListingReason(const TarListing& listing, const QString& memberName);

// Writes the regular member `memberName` to `destination` (created 0600).
// An error text, or empty on success.
QString extractTarGzMember(const QString& archivePath, const QString& memberName, const QString& destination);

} // namespace velmo
