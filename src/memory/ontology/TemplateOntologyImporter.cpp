#include "memory/ontology/TemplateOntologyImporter.h"

#include "core/Log.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmo {

QString describe(const TemplateImportError& error)
{
    switch (error.kind) {
    case TemplateImportError::Kind::directoryNotFound:
        return QStringLiteral("Ontology directory not found at ") + error.path;
    case TemplateImportError::Kind::listingFailed:
        return QStringLiteral("Could not list %1: %2").arg(error.path, error.underlying);
    case TemplateImportError::Kind::decodeFailed:
        return QStringLiteral("Failed to decode %1: %2").arg(QFileInfo(error.path).fileName(), error.underlying);
    }
    return {};
}

namespace TemplateOntologyImporter {

namespace {

struct Failure {
    TemplateImportError error;
};

// Something (even a dangling link) is at the path.
bool somethingAt(const QString& path)
{
    struct stat info;
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// The kept entries of one subfolder, in listing order; none when it is missing.
QStringList listDocuments(const QString& folder)
{
    if (!somethingAt(folder))
        return {};
    const QFileInfo info(folder);
    if (info.isSymLink())
        throw Failure{{TemplateImportError::Kind::listingFailed, folder, QStringLiteral("symbolic links are not followed")}};
    if (!info.isDir())
        throw Failure{{TemplateImportError::Kind::listingFailed, folder, systemError(ENOTDIR)}};
    QDir dir(folder);
    if (!dir.isReadable())
        throw Failure{{TemplateImportError::Kind::listingFailed, folder, systemError(EACCES)}};
    QStringList kept;
    const QStringList names = dir.entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : names)
        if (name.endsWith(QLatin1String(".json")) && name != QLatin1String(".json") && !name.startsWith(QLatin1Char('_')))
            kept.append(dir.filePath(name));
    return kept;
}

// The whole file, opened without following links; regular files of at most 1 MiB.
QByteArray readDocument(const QString& path)
{
    const auto failed = [&](const QString& why) {
        return Failure{{TemplateImportError::Kind::decodeFailed, path, why}};
    };
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw failed(errno == ELOOP ? QStringLiteral("symbolic links are not followed") : systemError(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        throw failed(S_ISDIR(info.st_mode) ? systemError(EISDIR) : QStringLiteral("not a regular file"));
    }
    QByteArray content;
    char buffer[65536];
    ssize_t count = 0;
    while ((count = ::read(fd, buffer, sizeof buffer)) > 0 && content.size() <= maxFileSize)
        content.append(buffer, count);
    const int readError = count < 0 ? errno : 0;
    ::close(fd);
    if (readError)
        throw failed(systemError(readError));
    if (content.size() > maxFileSize)
        throw failed(QStringLiteral("file is larger than 1 MiB"));
    return content;
}

template <typename Type>
QMap<QString, Type> readTypes(const QString& folder)
{
    QMap<QString, Type> types;
    for (const QString& file : listDocuments(folder)) {
        auto type = Type::decode(readDocument(file));
        if (!type)
            throw Failure{{TemplateImportError::Kind::decodeFailed, file, describe(type.error())}};
        types.insert(type.value().name, type.value());
    }
    return types;
}

} // namespace

Result<Ontology, TemplateImportError> importOntology(const QString& name, const QString& directory)
{
    return importOntology(name, directory, QStringLiteral("template:") + name);
}

Result<Ontology, TemplateImportError> importOntology(
    const QString& name, const QString& directory, const QString& layerId)
{
    if (!somethingAt(directory))
        return TemplateImportError{TemplateImportError::Kind::directoryNotFound, directory, {}};
    if (QFileInfo(directory).isSymLink())
        return TemplateImportError{
            TemplateImportError::Kind::listingFailed, directory, QStringLiteral("symbolic links are not followed")};
    try {
        Ontology layer = Ontology::empty(layerId, QStringLiteral("1.0.0"), ProvenanceSource::templateNamed(name));
        layer.extends = QStringLiteral("builtin");
        layer.entityTypes = readTypes<EntityType>(QDir(directory).filePath(QStringLiteral("entity-types")));
        layer.relationTypes = readTypes<RelationType>(QDir(directory).filePath(QStringLiteral("relation-types")));
        logInfo(memory) << QStringLiteral("template-importer: imported %1 — %2 entity type(s), %3 relation type(s)")
                .arg(name, QString::number(layer.entityTypes.size()), QString::number(layer.relationTypes.size()));
        return layer;
    } catch (const Failure& failure) {
        return failure.error;
    }
}

QString layerIdForProject(const QString& projectFolder)
{
    return QStringLiteral("template:") + QDir::cleanPath(QFileInfo(projectFolder).absoluteFilePath());
}

Result<Ontology, TemplateImportError> importProjectOntology(const QString& projectFolder)
{
    const QString absolute = QDir::cleanPath(QFileInfo(projectFolder).absoluteFilePath());
    return importOntology(QFileInfo(absolute).fileName(), QDir(absolute).filePath(folderName),
        layerIdForProject(absolute));
}

} // namespace TemplateOntologyImporter

} // namespace velmo
