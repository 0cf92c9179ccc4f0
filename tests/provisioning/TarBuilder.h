#pragma once
// Writes small tar archives member by member (regular files, symlinks, any
// name) and gzips them, so tests can make the archives a release host could
// serve, hostile ones included.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <zlib.h>

namespace velmo::test {

class TarBuilder {
public:
    TarBuilder& file(const QByteArray& name, const QByteArray& data) { return add(name, '0', data, {}); }
    // A member whose header claims `claimedSize` bytes while `data` follows.
    TarBuilder& fileClaiming(const QByteArray& name, const QByteArray& data, qint64 claimedSize)
    {
        return add(name, '0', data, {}, claimedSize);
    }
    TarBuilder& symlink(const QByteArray& name, const QByteArray& target) { return add(name, '2', {}, target); }
    TarBuilder& directory(const QByteArray& name) { return add(name, '5', {}, {}); }

    QByteArray tar() const { return m_bytes + QByteArray(1024, '\0'); }

    // Gzipped archive bytes.
    QByteArray tarGz() const { return gzip(tar()); }

    static QByteArray gzip(const QByteArray& raw)
    {
        z_stream stream{};
        deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
        QByteArray out(int(deflateBound(&stream, uLong(raw.size()))), '\0');
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.constData()));
        stream.avail_in = uInt(raw.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = uInt(out.size());
        deflate(&stream, Z_FINISH);
        out.truncate(int(stream.total_out));
        deflateEnd(&stream);
        return out;
    }

private:
    TarBuilder& add(const QByteArray& name, char type, const QByteArray& data, const QByteArray& link, qint64 claimedSize = -1)
    {
        QByteArray header(512, '\0');
        std::memcpy(header.data(), name.constData(), std::min<qsizetype>(name.size(), 100));
        std::memcpy(header.data() + 100, "0000755", 7);
        std::memcpy(header.data() + 108, "0000000", 7);
        std::memcpy(header.data() + 116, "0000000", 7);
        const QByteArray size = QByteArray::number(claimedSize >= 0 ? claimedSize : data.size(), 8).rightJustified(11, '0');
        std::memcpy(header.data() + 124, size.constData(), 11);
        std::memcpy(header.data() + 136, "00000000000", 11);
        header[156] = type;
        std::memcpy(header.data() + 157, link.constData(), std::min<qsizetype>(link.size(), 100));
        std::memcpy(header.data() + 257, "ustar\0" "00", 8);
        std::memset(header.data() + 148, ' ', 8);
        unsigned sum = 0;
        for (char c : header)
            sum += static_cast<unsigned char>(c);
        const QByteArray checksum = QByteArray::number(sum, 8).rightJustified(6, '0');
        std::memcpy(header.data() + 148, checksum.constData(), 6);
        header[154] = '\0';
        m_bytes += header + data + QByteArray((512 - data.size() % 512) % 512, '\0');
        return *this;
    }

    QByteArray m_bytes;
};

} // namespace velmo::test
