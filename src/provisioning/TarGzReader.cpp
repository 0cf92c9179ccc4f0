#include "provisioning/TarGzReader.h"

#include <QFile>
#include <QSet>
#include <functional>
#include <zlib.h>

namespace velmo {
namespace {

constexpr qint64 kBlock = 512;
constexpr qint64 kMaxMetadataSize = 1 << 20;
// Far above any agent tool's binary; a few kilobytes of gzip can claim gigabytes.
constexpr qint64 kMaxMemberSize = qint64(512) << 20;

class GzStream {
public:
    explicit GzStream(const QString& path) : m_file(gzopen(QFile::encodeName(path).constData(), "rb"))
    {
        if (m_file)
            gzbuffer(m_file, 1 << 17);
    }
    ~GzStream()
    {
        if (m_file)
            gzclose(m_file);
    }
    GzStream(const GzStream&) = delete;
    GzStream& operator=(const GzStream&) = delete;

    bool isOpen() const { return m_file != nullptr; }
    // Plain data that zlib passes through unchanged is not a gzip archive.
    bool isCompressed() { return gzdirect(m_file) == 0; }

    // Reads up to `size` bytes; fewer only at the end of the data. -1 on a stream error.
    qint64 read(char* into, qint64 size)
    {
        qint64 total = 0;
        while (total < size) {
            const unsigned chunk = unsigned(std::min<qint64>(size - total, 1 << 30));
            const int got = gzread(m_file, into + total, chunk);
            if (got < 0)
                return -1;
            if (got == 0)
                break;
            total += got;
        }
        return total;
    }
    bool readExact(char* into, qint64 size) { return read(into, size) == size; }
    bool skip(qint64 size)
    {
        QByteArray scratch(int(std::min<qint64>(size, 1 << 20)), Qt::Uninitialized);
        while (size > 0) {
            const qint64 step = std::min<qint64>(size, scratch.size());
            if (!readExact(scratch.data(), step))
                return false;
            size -= step;
        }
        return true;
    }

private:
    gzFile m_file;
};

qint64 paddedSize(qint64 size) { return (size + kBlock - 1) / kBlock * kBlock; }

std::optional<qint64> octalField(const char* field, int length)
{
    if (static_cast<unsigned char>(field[0]) & 0x80)
        return std::nullopt; // base-256 sizes belong to archives far larger than a tool
    qint64 value = 0;
    int i = 0;
    while (i < length && (field[i] == ' ' || field[i] == '\0'))
        ++i;
    bool sawDigit = false;
    for (; i < length && field[i] >= '0' && field[i] <= '7'; ++i) {
        value = value * 8 + (field[i] - '0');
        sawDigit = true;
        if (value > (qint64(1) << 40))
            return std::nullopt;
    }
    for (; i < length; ++i) {
        if (field[i] != ' ' && field[i] != '\0')
            return std::nullopt;
    }
    if (!sawDigit)
        return std::nullopt;
    return value;
}

bool headerChecksumMatches(const char* header)
{
    const auto stored = octalField(header + 148, 8);
    if (!stored)
        return false;
    qint64 sum = 0;
    for (int i = 0; i < kBlock; ++i)
        sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(header[i]);
    return sum == *stored;
}

QString fieldText(const char* field, int length)
{
    return QString::fromUtf8(field, int(qstrnlen(field, uint(length))));
}

QString normalizedPath(QString path)
{
    while (path.startsWith(QLatin1String("./")))
        path.remove(0, 2);
    return path;
}

TarMember::Type memberType(char flag)
{
    switch (flag) {
    case '0': case '\0': case '7': return TarMember::Type::regular;
    case '1': return TarMember::Type::hardlink;
    case '2': return TarMember::Type::symlink;
    case '5': return TarMember::Type::directory;
    default: return TarMember::Type::other;
    }
}

// The "path" record of a pax extended header, if it has one.
std::optional<QString> paxPath(const QByteArray& records)
{
    qsizetype at = 0;
    while (at < records.size()) {
        const qsizetype space = records.indexOf(' ', at);
        if (space < 0)
            break;
        bool ok = false;
        const qsizetype length = records.mid(at, space - at).toLongLong(&ok);
        if (!ok || length <= 0 || at + length > records.size())
            break;
        const QByteArray record = records.mid(space + 1, at + length - space - 2);
        if (record.startsWith("path="))
            return QString::fromUtf8(record.mid(5));
        at += length;
    }
    return std::nullopt;
}

// Walks every member; `onMember` may consume the member's data itself (and
// returns true when it did) or leave it to be skipped. An error text or empty.
QString walk(const QString& archivePath, const std::function<std::optional<bool>(const TarMember&, GzStream&)>& onMember)
{
    GzStream stream(archivePath);
    if (!stream.isOpen())
        return QStringLiteral("cannot open the archive");
    char header[kBlock];
    std::optional<QString> longName;
    bool first = true;
    for (;;) {
        const qint64 got = stream.read(header, kBlock);
        if (first && !stream.isCompressed())
            return QStringLiteral("not a gzip archive");
        first = false;
        if (got < 0)
            return QStringLiteral("the compressed data is corrupt");
        if (got == 0)
            return QStringLiteral("the archive ends without its end marker");
        if (got != kBlock)
            return QStringLiteral("the archive is truncated");
        if (std::all_of(header, header + kBlock, [](char c) { return c == 0; }))
            return QString();
        if (!headerChecksumMatches(header))
            return QStringLiteral("a member header is corrupt");
        const auto size = octalField(header + 124, 12);
        if (!size)
            return QStringLiteral("a member has an unreadable size");
        const char flag = header[156];
        if (flag == 'L' || flag == 'x') {
            if (*size > kMaxMetadataSize)
                return QStringLiteral("a member name is too long");
            QByteArray data(int(paddedSize(*size)), Qt::Uninitialized);
            if (!stream.readExact(data.data(), data.size()))
                return QStringLiteral("the archive is truncated");
            data.truncate(int(*size));
            longName = flag == 'L' ? std::optional<QString>(QString::fromUtf8(data.constData(), int(qstrnlen(data.constData(), uint(data.size())))))
                                   : paxPath(data);
            continue;
        }
        TarMember member;
        member.type = memberType(flag);
        member.size = (member.type == TarMember::Type::regular) ? *size : 0;
        QString name = fieldText(header, 100);
        if (std::memcmp(header + 257, "ustar", 5) == 0) {
            const QString prefix = fieldText(header + 345, 155);
            if (!prefix.isEmpty())
                name = prefix + QLatin1Char('/') + name;
        }
        member.path = normalizedPath(longName.value_or(name));
        longName.reset();
        if (member.size > kMaxMemberSize)
            return QStringLiteral("the member ") + member.path + QStringLiteral(" is larger than 512 MiB");
        const std::optional<bool> consumed = onMember(member, stream);
        if (!consumed)
            return QStringLiteral("could not copy the member out");
        const qint64 remaining = *consumed ? paddedSize(*size) - *size : paddedSize(*size);
        if (!stream.skip(remaining))
            return QStringLiteral("the archive is truncated");
    }
}

bool isUnsafePath(const QString& path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return true;
    const QStringList parts = path.split(QLatin1Char('/'));
    return parts.contains(QStringLiteral(".."));
}

} // namespace

TarListing listTarGz(const QString& archivePath)
{
    TarListing listing;
    listing.error = walk(archivePath, [&](const TarMember& member, GzStream&) -> std::optional<bool> {
        listing.members.append(member);
        return false;
    });
    return listing;
}

QString unsafeListingReason(const TarListing& listing, const QString& memberName)
{
    if (!listing.error.isEmpty())
        return listing.error;
    int matches = 0;
    for (const TarMember& member : listing.members) {
        if (isUnsafePath(member.path))
            return QStringLiteral("the archive holds a member outside its folder: ") + member.path;
        if (member.path != memberName)
            continue;
        ++matches;
        if (member.type != TarMember::Type::regular)
            return QStringLiteral("the member ") + memberName + QStringLiteral(" is not a regular file");
    }
    if (matches == 0)
        return QStringLiteral("Expected binary ") + memberName + QStringLiteral(" not found after extraction");
    if (matches > 1)
        return QStringLiteral("the archive holds ") + memberName + QStringLiteral(" more than once");
    return QString();
}

QString extractTarGzMember(const QString& archivePath, const QString& memberName, const QString& destination)
{
    QFile out(destination);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return out.errorString();
    out.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    bool copied = false;
    const QString error = walk(archivePath, [&](const TarMember& member, GzStream& stream) -> std::optional<bool> {
        if (copied || member.path != memberName || member.type != TarMember::Type::regular)
            return false;
        QByteArray buffer(1 << 20, Qt::Uninitialized);
        qint64 left = member.size;
        while (left > 0) {
            const qint64 step = std::min<qint64>(left, buffer.size());
            if (!stream.readExact(buffer.data(), step) || out.write(buffer.constData(), step) != step)
                return std::nullopt;
            left -= step;
        }
        copied = true;
        return true;
    });
    if (!out.flush())
        return out.errorString();
    out.close();
    if (error.isEmpty() && !copied)
        return QStringLiteral("Expected binary ") + memberName + QStringLiteral(" not found after extraction");
    return error;
}

} // namespace velmo
