#include "files/viewer/FileContentLoader.h"

#include "core/Log.h"
#include "files/FileExtensions.h"
#include "core/FileSizeText.h"
#include "platform/ResolvedPath.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cerrno>
#include <cstring>

namespace velmo {

namespace {

QString errnoText(int error)
{
    switch (error) {
    case ENOENT: return QStringLiteral("The file doesn't exist.");
    case EACCES:
    case EPERM: return QStringLiteral("You don't have permission to read the file.");
    case ELOOP: return QStringLiteral("The file's path has too many symbolic links.");
    default: return QString::fromLocal8Bit(std::strerror(error));
    }
}

// Why a file could not be opened, in the viewer's words.
QString failureText(ResolvedFile::Failure failure)
{
    switch (failure) {
    case ResolvedFile::Failure::notFound: return errnoText(ENOENT);
    case ResolvedFile::Failure::permissionDenied: return errnoText(EACCES);
    case ResolvedFile::Failure::tooManyLinks: return errnoText(ELOOP);
    case ResolvedFile::Failure::notRegular: return QStringLiteral("The item is not a regular file.");
    case ResolvedFile::Failure::none:
    case ResolvedFile::Failure::outside:
    case ResolvedFile::Failure::other: break;
    }
    return QStringLiteral("The file couldn't be opened.");
}

// The file at `path` resolved, opened along the resolved path without
// following links; only a regular file opens, and a FIFO never blocks.
ResolvedFile openRegular(const QString& path, QString& error)
{
    ResolvedFile file = ResolvedFile::openResolving(path);
    if (!file.isOpen())
        error = failureText(file.failure());
    return file;
}

// At most `limit` bytes; an error text when the read fails.
std::optional<QByteArray> readAtMost(const ResolvedFile& file, qint64 limit, QString& error)
{
    auto data = file.readAtMost(limit);
    if (!data)
        error = errnoText(errno);
    return data;
}

// Qt SVG loads the file an <image> names, and the style sheet an
// <?xml-stylesheet?> instruction names; the copy leaves out every <image>
// whose reference is not inline data and every processing instruction, so a
// preview never reads other files.
QByteArray withoutExternalReferences(const QByteArray& svg)
{
    QXmlStreamReader reader(svg);
    QByteArray out;
    QXmlStreamWriter writer(&out);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"image") {
            bool external = false;
            for (const QXmlStreamAttribute& attribute : reader.attributes())
                if (attribute.name() == u"href" && !attribute.value().trimmed().startsWith(u"data:"))
                    external = true;
            if (external) {
                reader.skipCurrentElement();
                continue;
            }
        }
        if (reader.tokenType() == QXmlStreamReader::DTD || reader.tokenType() == QXmlStreamReader::ProcessingInstruction)
            continue; // no entity declarations nor style sheets carried into the copy
        if (!reader.hasError())
            writer.writeCurrentToken(reader);
    }
    return reader.hasError() ? QByteArray() : out;
}

// The kind of picture is decided by the bytes, never by the name: an SVG saved
// as ".png" still goes through the filter, and the reader is held to the kind
// found, so no other handler gets to interpret the bytes.
struct DecodedImage {
    QImage image;
    QByteArray vector; // the filtered SVG
};

DecodedImage decodeImage(const QByteArray& original)
{
    QBuffer probe;
    probe.setData(original);
    probe.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&probe);
    // A compressed SVG's references cannot be checked; a PDF is a document, not a picture.
    if (format.isEmpty() || format == "svgz" || format == "pdf")
        return {};
    const QByteArray bytes = format == "svg" ? withoutExternalReferences(original) : original;
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    const QSize claimed = reader.size();
    if (claimed.isValid()
        && (claimed.width() > FileContentLoader::maxImageSide || claimed.height() > FileContentLoader::maxImageSide
            || qint64(claimed.width()) * claimed.height() > FileContentLoader::maxImagePixels)) {
        logWarning(fileViewer) << "image too large to decode: " << claimed.width() << "x" << claimed.height();
        return {};
    }
    QImage image = reader.read();
    if (image.isNull() || image.width() > FileContentLoader::maxImageSide || image.height() > FileContentLoader::maxImageSide)
        return {};
    return {std::move(image), format == "svg" ? bytes : QByteArray()};
}

FileViewerContent errorContent(const QString& message)
{
    FileViewerContent content;
    content.kind = FileViewerContent::Kind::error;
    content.text = message;
    return content;
}

FileViewerContent unsupported(const FileInfo& info, qint64 sizeLimit = 0)
{
    FileViewerContent content;
    content.kind = FileViewerContent::Kind::unsupported;
    content.info = info;
    content.sizeLimit = sizeLimit;
    return content;
}

} // namespace

const QSet<QString>& FileContentLoader::textExtensions()
{
    static const QSet<QString> set{
        "swift", "js", "ts", "tsx", "jsx", "py", "json", "yaml", "yml", "md", "markdown", "txt", "html", "htm",
        "css", "scss", "less", "go", "rs", "rb", "sh", "bash", "zsh", "xml", "plist", "strings", "c", "cpp", "h",
        "hpp", "java", "kt", "php", "sql", "r", "m", "mm", "env", "gitignore", "dockerfile", "makefile", "toml",
        "ini", "cfg", "conf", "log"};
    return set;
}

const QSet<QString>& FileContentLoader::imageExtensions() { return velmo::imageExtensions(); }

const QSet<QString>& FileContentLoader::knownTextFileNames()
{
    static const QSet<QString> set{"makefile", "dockerfile", "gemfile", "rakefile", "podfile", "cartfile", "fastfile",
                                   "appfile", "matchfile", "gymfile", "readme", "license", "changelog", "authors",
                                   "contributing"};
    return set;
}

QString FileContentLoader::pathExtension(const QString& name) { return velmo::pathExtension(name); }

FileLoadResult FileContentLoader::load(const QString& path)
{
    FileLoadResult result;
    const QFileInfo attributes(path);
    const QString name = attributes.fileName();
    logDebug(fileViewer) << "loading content from: " << name;
    if (!attributes.exists()) {
        result.content = errorContent(errnoText(ENOENT));
        return result;
    }
    FileInfo info;
    info.path = path;
    info.name = name;
    info.size = attributes.size();
    info.modificationDate = attributes.lastModified();
    if (!info.modificationDate.isValid())
        info.modificationDate = QDateTime::currentDateTime();
    info.fileType = pathExtension(name);
    result.info = info;

    const QString ext = info.fileType.toLower();
    if (ext == u"pdf") {
        logDebug(fileViewer) << "detected PDF file";
        QString openError;
        if (!openRegular(path, openError).isOpen()) {
            result.content = errorContent(openError);
            return result;
        }
        result.content.kind = FileViewerContent::Kind::pdf;
        result.content.path = path;
        return result;
    }

    const bool isImage = imageExtensions().contains(ext);
    const bool isText = !isImage && (textExtensions().contains(ext) || knownTextFileNames().contains(name.toLower()));
    if (!isImage && !isText) {
        logDebug(fileViewer) << "unsupported file type: " << ext;
        result.content = unsupported(info);
        return result;
    }

    QString readError;
    const ResolvedFile file = openRegular(path, readError);
    if (!file.isOpen()) {
        result.content = errorContent(readError);
        return result;
    }
    if (isImage) {
        logDebug(fileViewer) << "detected image file: " << ext;
        auto bytes = readAtMost(file, maxImageFileSize + 1, readError);
        if (!bytes) {
            result.content = errorContent(readError);
            return result;
        }
        if (bytes->size() > maxImageFileSize) {
            logWarning(fileViewer) << "image too large for preview: " << fileSizeText(info.size);
            result.content = unsupported(info, maxImageFileSize);
            return result;
        }
        result.content.kind = FileViewerContent::Kind::image;
        DecodedImage decoded = decodeImage(*bytes);
        result.content.image = std::move(decoded.image);
        result.content.vector = std::move(decoded.vector);
        result.content.bytes = std::move(*bytes);
        return result;
    }

    logDebug(fileViewer) << "detected text file: " << ext;
    // The size the file has now, not what the attributes said a moment ago.
    auto bytes = readAtMost(file, maxTextFileSize + 1, readError);
    if (!bytes) {
        result.content = errorContent(readError);
        return result;
    }
    if (bytes->size() > maxTextFileSize) {
        logWarning(fileViewer) << "file too large for preview: " << fileSizeText(info.size);
        result.content = unsupported(info, maxTextFileSize);
        return result;
    }
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError()) {
        result.content = errorContent(QStringLiteral("The file couldn't be opened because it isn't in the correct format."));
        return result;
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    FileViewerContent& content = result.content;
    content.text = std::move(text);
    if (ext == u"md" || ext == u"markdown") {
        content.kind = FileViewerContent::Kind::markdown;
    } else if (ext == u"json") {
        content.kind = FileViewerContent::Kind::json;
    } else if (ext == u"html" || ext == u"htm") {
        content.kind = FileViewerContent::Kind::html;
        content.path = path;
    } else {
        content.language = codeLanguageFromExtension(ext);
        content.kind = content.language == CodeLanguage::plainText ? FileViewerContent::Kind::text
                                                                    : FileViewerContent::Kind::code;
    }
    logInfo(fileViewer) << "loaded " << name << " successfully";
    return result;
}

} // namespace velmo
