#include "files/viewer/FileContentLoader.h"

#include "core/Log.h"
#include "files/FileExtensions.h"
#include "files/FileSizeText.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// An open descriptor of a regular file, or the reason there is none. O_NONBLOCK
// keeps the open of a FIFO from waiting for a writer; the fstat then refuses it.
struct RegularFile {
    int fd = -1;
    QString error;
    ~RegularFile() { if (fd >= 0) ::close(fd); }
};

void openRegular(const QString& path, RegularFile& file)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        file.error = errnoText(errno);
        return;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        file.error = QStringLiteral("The item is not a regular file.");
        return;
    }
    file.fd = fd;
}

// At most `limit` bytes; an error text when the read fails.
std::optional<QByteArray> readAtMost(int fd, qint64 limit, QString& error)
{
    QByteArray data;
    char buffer[65536];
    while (data.size() < limit) {
        const qint64 want = std::min<qint64>(sizeof buffer, limit - data.size());
        const ssize_t got = ::read(fd, buffer, size_t(want));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            error = errnoText(errno);
            return std::nullopt;
        }
        if (got == 0)
            break;
        data.append(buffer, got);
    }
    return data;
}

// Qt SVG loads the file an <image> names; the copy leaves out every <image>
// whose reference is not inline data, so a preview never reads other files.
QByteArray withoutExternalImages(const QByteArray& svg)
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
        if (reader.tokenType() == QXmlStreamReader::DTD)
            continue; // no entity declarations carried into the copy
        if (!reader.hasError())
            writer.writeCurrentToken(reader);
    }
    return reader.hasError() ? QByteArray() : out;
}

QImage decodeImage(const QByteArray& original, bool isSvg)
{
    const QByteArray bytes = isSvg ? withoutExternalImages(original) : original;
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize claimed = reader.size();
    if (claimed.isValid()
        && (claimed.width() > FileContentLoader::maxImageSide || claimed.height() > FileContentLoader::maxImageSide
            || qint64(claimed.width()) * claimed.height() > FileContentLoader::maxImagePixels)) {
        logWarning(fileViewer) << "image too large to decode: " << claimed.width() << "x" << claimed.height();
        return {};
    }
    QImage image = reader.read();
    if (!image.isNull() && (image.width() > FileContentLoader::maxImageSide || image.height() > FileContentLoader::maxImageSide))
        return {};
    return image;
}

FileViewerContent errorContent(const QString& message)
{
    FileViewerContent content;
    content.kind = FileViewerContent::Kind::error;
    content.text = message;
    return content;
}

FileViewerContent unsupported(const FileInfo& info)
{
    FileViewerContent content;
    content.kind = FileViewerContent::Kind::unsupported;
    content.info = info;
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
        RegularFile file;
        openRegular(path, file);
        if (!file.error.isEmpty()) {
            result.content = errorContent(file.error);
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

    RegularFile file;
    openRegular(path, file);
    if (!file.error.isEmpty()) {
        result.content = errorContent(file.error);
        return result;
    }
    QString readError;
    if (isImage) {
        logDebug(fileViewer) << "detected image file: " << ext;
        auto bytes = readAtMost(file.fd, maxImageFileSize + 1, readError);
        if (!bytes) {
            result.content = errorContent(readError);
            return result;
        }
        if (bytes->size() > maxImageFileSize) {
            logWarning(fileViewer) << "image too large for preview: " << fileSizeText(info.size);
            result.content = unsupported(info);
            return result;
        }
        result.content.kind = FileViewerContent::Kind::image;
        result.content.image = decodeImage(*bytes, ext == u"svg");
        result.content.bytes = std::move(*bytes);
        return result;
    }

    logDebug(fileViewer) << "detected text file: " << ext;
    // The size the file has now, not what the attributes said a moment ago.
    auto bytes = readAtMost(file.fd, maxTextFileSize + 1, readError);
    if (!bytes) {
        result.content = errorContent(readError);
        return result;
    }
    if (bytes->size() > maxTextFileSize) {
        logWarning(fileViewer) << "file too large for preview: " << fileSizeText(info.size);
        result.content = unsupported(info);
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
