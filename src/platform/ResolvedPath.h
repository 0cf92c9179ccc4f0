#pragma once
// Paths resolved by the kernel's rules, and files opened along such a path.
// A path whose resolution fails (a name too long, a loop of links, a NUL) has
// no resolved form at all: callers treat it as outside whatever they guard.
#include <QByteArray>
#include <QString>
#include <optional>

namespace velmo {

// The absolute path with every link, "." and ".." resolved; none when the
// path does not exist or cannot be resolved.
std::optional<QString> resolvedPath(const QString& path);

// Like resolvedPath, but a path that does not exist (yet) keeps its missing
// tail below its nearest existing folder. None when a part that exists cannot
// be resolved, or the first missing part is a dangling link.
std::optional<QString> resolvedPathAllowingMissing(const QString& path);

// An open descriptor of a regular file, or why there is none.
class ResolvedFile {
public:
    enum class Failure { none, notFound, permissionDenied, tooManyLinks, notRegular, outside, other };

    ResolvedFile() = default;
    ResolvedFile(ResolvedFile&& other) noexcept;
    ResolvedFile& operator=(ResolvedFile&& other) noexcept;
    ResolvedFile(const ResolvedFile&) = delete;
    ResolvedFile& operator=(const ResolvedFile&) = delete;
    ~ResolvedFile();

    // Opens the already resolved absolute `path` one component at a time from
    // "/", following no link: a link swapped in after the path was resolved
    // makes the open fail instead of leading elsewhere. Only a regular file
    // opens, and never blocks (a FIFO is refused at once).
    static ResolvedFile open(const QString& path);
    // Resolves `path` first (links included), then opens the result as open() does.
    static ResolvedFile openResolving(const QString& path);
    static ResolvedFile failed(Failure failure);

    bool isOpen() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }
    Failure failure() const { return m_failure; }
    // At most `limit` bytes from the current position; none when a read fails.
    std::optional<QByteArray> readAtMost(qint64 limit) const;

private:
    int m_fd = -1;
    Failure m_failure = Failure::none;
};

} // namespace velmo
