#pragma once
// A folder whose way out cannot be resolved by path: two links lead through
// folders so deep that the resolved path outgrows PATH_MAX (resolving it fails
// with ENAMETOOLONG), while the kernel, walking one component at a time,
// follows them to `outside`. Only a check that treats an unresolvable path as
// outside refuses it.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmo::test {

// Lays the links out in `folder` and returns the path, relative to `folder`,
// that reaches `outside` (a folder) through them: "deep/deeper/out".
inline QString overlongLinkOut(const QString& folder, const QString& outside)
{
    const QByteArray part(200, 'd');
    QByteArray chain;
    for (int i = 0; i < 12; ++i)
        chain += (i ? "/" : "") + part + QByteArray::number(i);
    int at = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int top = at;
    // folder/<chain>/<chain>/out -> outside, reached through folder/deep -> <chain>
    // and <chain>/deeper -> <chain>: each link alone stays short.
    for (int level = 0; level < 2 && at >= 0; ++level) {
        const int start = at;
        if (::symlinkat(chain.constData(), start, level == 0 ? "deep" : "deeper") != 0)
            return {};
        for (int i = 0; i < 12; ++i) {
            const QByteArray name = part + QByteArray::number(i);
            if (::mkdirat(at, name.constData(), 0700) != 0)
                return {};
            const int next = ::openat(at, name.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (at != top)
                ::close(at);
            at = next;
        }
    }
    const bool linked = at >= 0 && ::symlinkat(QFile::encodeName(outside).constData(), at, "out") == 0;
    if (at >= 0 && at != top)
        ::close(at);
    ::close(top);
    return linked ? QStringLiteral("deep/deeper/out") : QString();
}

} // namespace velmo::test
