#include "provisioning/ToolInstaller.h"

#include "core/PrivatePath.h"
#include "provisioning/FileSha256.h"
#include "provisioning/TarGzReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace velmo::installer {
namespace {

using Kind = CLIDownloadError::Kind;

CLIDownloadError installError(const QString& what)
{
    return CLIDownloadError::make(Kind::installFailed, what + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

StepError ensureBinDirectory(const QString& folder)
{
    if (QFileInfo::exists(folder))
        return std::nullopt;
    if (!PrivatePath::makeFolder(folder))
        return installError(QStringLiteral("cannot create a private ") + folder);
    return std::nullopt;
}

StepError verifySha256(const QString& file, const QString& expectedHex)
{
    const std::optional<QString> actual = fileSha256Hex(file);
    if (!actual)
        return CLIDownloadError::make(Kind::installFailed, QStringLiteral("cannot read the download"));
    if (*actual == expectedHex.toLower())
        return std::nullopt;
    QFile::remove(file);
    return CLIDownloadError::mismatch(expectedHex, *actual);
}

StepError unpackMember(const QString& archive, const QString& member, const QString& staging)
{
    const QString refused = unsafeListingReason(listTarGz(archive), member);
    if (!refused.isEmpty())
        return CLIDownloadError::make(Kind::extractionFailed, refused);
    const QString failed = extractTarGzMember(archive, member, staging);
    if (!failed.isEmpty()) {
        QFile::remove(staging);
        return CLIDownloadError::make(Kind::extractionFailed, failed);
    }
    return std::nullopt;
}

StepError placeExecutable(const QString& staging, const QString& destination)
{
    const QByteArray from = QFile::encodeName(staging);
    if (::chmod(from.constData(), 0755) != 0)
        return installError(QStringLiteral("cannot make the tool executable"));
    if (std::rename(from.constData(), QFile::encodeName(destination).constData()) != 0)
        return installError(QStringLiteral("cannot move the tool into place"));
    return std::nullopt;
}

QCoro::Task<StepError> verifySha256Async(QString file, QString expectedHex)
{
    co_return co_await QtConcurrent::run(&verifySha256, file, expectedHex);
}

QCoro::Task<StepError> unpackMemberAsync(QString archive, QString member, QString staging)
{
    co_return co_await QtConcurrent::run(&unpackMember, archive, member, staging);
}

QCoro::Task<StepError> placeExecutableAsync(QString staging, QString destination)
{
    co_return co_await QtConcurrent::run(&placeExecutable, staging, destination);
}

} // namespace velmo::installer
