#include "files/viewer/FileViewerViewModel.h"

#include "core/Log.h"
#include "core/OffThread.h"
#include "core/RelativeDate.h"
#include "files/viewer/FileContentLoader.h"
#include "files/FileManagerReveal.h"
#include "core/FileSizeText.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QUuid>

namespace velmo {

namespace {

// Decoded images by viewer, read by the image provider on the scene graph's thread.
QMutex imageMutex;
QHash<QString, FileViewerViewModel::PublishedImage>& imageRegistry()
{
    static QHash<QString, FileViewerViewModel::PublishedImage> registry;
    return registry;
}

} // namespace

FileViewerViewModel::FileViewerViewModel(QString path, QString projectRoot, QObject* parent)
    : QObject(parent), m_path(std::move(path)), m_projectRoot(std::move(projectRoot)),
      m_imageId(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

FileViewerViewModel::~FileViewerViewModel()
{
    QMutexLocker lock(&imageMutex);
    imageRegistry().remove(m_imageId);
}

QString FileViewerViewModel::fileName() const { return QFileInfo(m_path).fileName(); }
QString FileViewerViewModel::iconName() const { return iconNameForPath(m_path); }
QString FileViewerViewModel::iconColorName() const { return iconColorNameForPath(m_path); }
QString FileViewerViewModel::folder() const { return QFileInfo(m_path).absolutePath(); }

QString FileViewerViewModel::languageRaw() const
{
    switch (m_content.kind) {
    case FileViewerContent::Kind::code: return rawValue(m_content.language);
    case FileViewerContent::Kind::markdown: return QStringLiteral("markdown");
    case FileViewerContent::Kind::json: return QStringLiteral("json");
    case FileViewerContent::Kind::html: return QStringLiteral("html");
    default: return QStringLiteral("text");
    }
}

QString FileViewerViewModel::errorMessage() const
{
    if (m_content.kind == FileViewerContent::Kind::error)
        return m_content.text;
    if (m_content.kind == FileViewerContent::Kind::image && m_content.image.isNull())
        return QStringLiteral("Failed to load image");
    return {};
}

QString FileViewerViewModel::imageSource() const
{
    if (m_content.kind != FileViewerContent::Kind::image || m_content.image.isNull())
        return {};
    return QStringLiteral("image://fileviewer/") + m_imageId;
}

QString FileViewerViewModel::unsupportedTitle() const
{
    return m_content.sizeLimit > 0 ? QStringLiteral("File is too large to preview") : QStringLiteral("Cannot preview this file");
}

QString FileViewerViewModel::unsupportedTypeLine() const
{
    if (m_content.sizeLimit > 0)
        return QStringLiteral("Files over %1 are not previewed").arg(sizeOverLimitText(m_content.info.size, m_content.sizeLimit).limit);
    const QString type = m_content.info.fileType;
    return type.isEmpty() ? QStringLiteral("Unknown file type") : u'.' + type.toUpper();
}

QString FileViewerViewModel::unsupportedSizeLine() const
{
    // Over the limit, the size reads above the limit named beside it.
    return QStringLiteral("File size: ")
        + (m_content.sizeLimit > 0 ? sizeOverLimitText(m_content.info.size, m_content.sizeLimit).size : fileSizeText(m_content.info.size));
}

bool FileViewerViewModel::hasModeToggle() const
{
    using K = FileViewerContent::Kind;
    return m_content.kind == K::markdown || m_content.kind == K::json || m_content.kind == K::html;
}

void FileViewerViewModel::setShowsSource(bool source)
{
    const FileViewerMode mode = source ? FileViewerMode::source : FileViewerMode::rendered;
    if (mode == m_mode)
        return;
    m_mode = mode;
    emit viewModeChanged();
}

QString FileViewerViewModel::kindBadge() const
{
    switch (m_content.kind) {
    case FileViewerContent::Kind::code: return displayName(m_content.language);
    case FileViewerContent::Kind::markdown: return QStringLiteral("Markdown");
    case FileViewerContent::Kind::json: return QStringLiteral("JSON");
    case FileViewerContent::Kind::html: return QStringLiteral("HTML");
    case FileViewerContent::Kind::pdf: return QStringLiteral("PDF");
    default: return {};
    }
}

QString FileViewerViewModel::sizeText() const { return m_info ? fileSizeText(m_info->size) : QString(); }

QString FileViewerViewModel::modifiedText() const
{
    if (!m_info)
        return {};
    return QStringLiteral("Modified ")
        + relativeDateText(m_info->modificationDate, QDateTime::currentDateTime(), RelativeDateStyle::named);
}

void FileViewerViewModel::load()
{
    const quint64 generation = ++m_generation;
    const bool wasSource = showsSource();
    m_content = FileViewerContent{};
    m_mode = FileViewerMode::rendered;
    emit contentChanged();
    if (wasSource)
        emit viewModeChanged();

    runOffThread(this, [path = m_path] { return FileContentLoader::load(path); },
                 [this, generation](const FileLoadResult& result) { publish(generation, result); });
}

void FileViewerViewModel::publish(quint64 generation, const FileLoadResult& result)
{
    if (generation != m_generation)
        return;
    if (result.content.kind == FileViewerContent::Kind::error)
        logError(fileViewer) << "failed to load file: " << result.content.text;
    const bool infoChanged = result.info.has_value();
    if (result.info)
        m_info = result.info;
    m_content = result.content;
    {
        QMutexLocker lock(&imageMutex);
        if (m_content.image.isNull())
            imageRegistry().remove(m_imageId);
        else
            imageRegistry().insert(m_imageId, {m_content.image, m_content.vector});
    }
    emit contentChanged();
    if (infoChanged)
        emit fileInfoChanged();
    emit loadFinished();
}

void FileViewerViewModel::revealInFileManager()
{
    if (!m_revealFailure.isEmpty()) {
        m_revealFailure.clear();
        emit revealFailureChanged();
    }
    QPointer<FileViewerViewModel> self(this);
    FileManagerReveal::reveal(m_path, [self](RevealOutcome outcome) {
        if (!self || outcome != RevealOutcome::nothingOpened)
            return;
        self->m_revealFailure = FileManagerReveal::failureText(self->m_path);
        emit self->revealFailureChanged();
    });
}

FileViewerViewModel::PublishedImage FileViewerViewModel::imageForId(const QString& id)
{
    QMutexLocker lock(&imageMutex);
    return imageRegistry().value(id);
}

QString FileViewerViewModel::iconNameForPath(const QString& path)
{
    const QString ext = FileContentLoader::pathExtension(QFileInfo(path).fileName()).toLower();
    static const QHash<QString, QString> table{
        {"swift", "swift"}, {"js", "doc.text"}, {"ts", "doc.text"}, {"tsx", "doc.text"}, {"jsx", "doc.text"},
        {"py", "doc.text"}, {"json", "curlybraces"}, {"md", "doc.richtext"}, {"markdown", "doc.richtext"},
        {"png", "photo"}, {"jpg", "photo"}, {"jpeg", "photo"}, {"gif", "photo"}, {"webp", "photo"},
        {"heic", "photo"}, {"svg", "photo"}, {"bmp", "photo"}, {"tiff", "photo"}, {"ico", "photo"},
        {"heif", "photo"}, {"pdf", "doc.fill"}, {"html", "globe"}, {"htm", "globe"}, {"css", "paintbrush"},
        {"scss", "paintbrush"}};
    return table.value(ext, QStringLiteral("doc"));
}

QString FileViewerViewModel::iconColorNameForPath(const QString& path)
{
    const QString ext = FileContentLoader::pathExtension(QFileInfo(path).fileName()).toLower();
    static const QHash<QString, QString> table{
        {"swift", "orange"}, {"js", "yellow"}, {"ts", "yellow"}, {"tsx", "yellow"}, {"jsx", "yellow"},
        {"json", "purple"}, {"yaml", "purple"}, {"yml", "purple"}, {"py", "blue"}, {"png", "pink"},
        {"jpg", "pink"}, {"jpeg", "pink"}, {"gif", "pink"}, {"webp", "pink"}, {"heic", "pink"}, {"svg", "pink"},
        {"bmp", "pink"}, {"tiff", "pink"}, {"ico", "pink"}, {"heif", "pink"}, {"html", "orange"},
        {"htm", "orange"}, {"css", "blue"}, {"scss", "blue"}};
    return table.value(ext, QStringLiteral("secondary"));
}

} // namespace velmo
