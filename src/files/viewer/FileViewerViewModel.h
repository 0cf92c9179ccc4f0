#pragma once
// The state of one file viewer: the content the loader produced, the Preview /
// Source choice and the file's facts, with the texts the view shows built here.
// The load runs on a worker; only the newest load may publish its result.
#include "files/viewer/FileViewerContent.h"

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace velmo {

class FileViewerViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the file viewer window")
    Q_PROPERTY(QString path READ path CONSTANT)
    Q_PROPERTY(QString fileName READ fileName CONSTANT)
    Q_PROPERTY(QString iconName READ iconName CONSTANT)
    Q_PROPERTY(QString iconColorName READ iconColorName CONSTANT)
    Q_PROPERTY(Kind kind READ kind NOTIFY contentChanged)
    Q_PROPERTY(QString text READ text NOTIFY contentChanged)
    Q_PROPERTY(QString languageRaw READ languageRaw NOTIFY contentChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY contentChanged)
    // Why "Show in File Manager" showed nothing; empty until it failed.
    Q_PROPERTY(QString revealFailure READ revealFailure NOTIFY revealFailureChanged)
    Q_PROPERTY(QString contentPath READ contentPath NOTIFY contentChanged)
    Q_PROPERTY(QUrl contentUrl READ contentUrl NOTIFY contentChanged)
    Q_PROPERTY(QString imageSource READ imageSource NOTIFY contentChanged)
    Q_PROPERTY(bool imageDecoded READ imageDecoded NOTIFY contentChanged)
    Q_PROPERTY(QString unsupportedTitle READ unsupportedTitle NOTIFY contentChanged)
    Q_PROPERTY(QString unsupportedTypeLine READ unsupportedTypeLine NOTIFY contentChanged)
    Q_PROPERTY(QString unsupportedSizeLine READ unsupportedSizeLine NOTIFY contentChanged)
    Q_PROPERTY(bool hasModeToggle READ hasModeToggle NOTIFY contentChanged)
    Q_PROPERTY(bool showsSource READ showsSource WRITE setShowsSource NOTIFY viewModeChanged)
    Q_PROPERTY(bool hasFileInfo READ hasFileInfo NOTIFY fileInfoChanged)
    Q_PROPERTY(QString kindBadge READ kindBadge NOTIFY contentChanged)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY fileInfoChanged)
    Q_PROPERTY(QString modifiedText READ modifiedText NOTIFY fileInfoChanged)
    Q_PROPERTY(QString projectRoot READ projectRoot CONSTANT)
    Q_PROPERTY(QString folder READ folder CONSTANT)

public:
    enum Kind { Text, Code, Markdown, Json, Html, Pdf, Image, Unsupported, Error, Loading };
    Q_ENUM(Kind)

    explicit FileViewerViewModel(QString path, QString projectRoot = {}, QObject* parent = nullptr);
    ~FileViewerViewModel() override;

    const QString& path() const { return m_path; }
    QString fileName() const;
    QString iconName() const;
    QString iconColorName() const;
    Kind kind() const { return Kind(int(m_content.kind)); }
    const FileViewerContent& content() const { return m_content; }
    QString text() const { return m_content.text; }
    QString languageRaw() const;
    QString errorMessage() const;
    QString contentPath() const { return m_content.path; }
    QUrl contentUrl() const { return m_content.path.isEmpty() ? QUrl() : QUrl::fromLocalFile(m_content.path); }
    QString imageSource() const;
    bool imageDecoded() const { return !m_content.image.isNull(); }
    // Why nothing is previewed: a file over the size limit is refused for its
    // size (its type is one the viewer shows), any other for its type.
    QString unsupportedTitle() const;
    QString unsupportedTypeLine() const;
    QString unsupportedSizeLine() const;
    bool hasModeToggle() const;
    bool showsSource() const { return m_mode == FileViewerMode::source; }
    void setShowsSource(bool source);
    FileViewerMode viewMode() const { return m_mode; }
    const std::optional<FileInfo>& fileInfo() const { return m_info; }
    bool hasFileInfo() const { return m_info.has_value(); }
    QString kindBadge() const;
    QString sizeText() const;
    QString modifiedText() const;
    const QString& projectRoot() const { return m_projectRoot; }
    QString folder() const;

    // Starts a load on a worker; an earlier load still running is discarded
    // when it finishes.
    Q_INVOKABLE void load();
    // Shows the file selected in the file manager (never opens the file itself).
    Q_INVOKABLE void revealInFileManager();
    QString revealFailure() const { return m_revealFailure; }
    // A link in the Markdown preview to a file of the project: the window opens it next.
    Q_INVOKABLE void openFile(const QString& path) { emit openFileRequested(path); }
    // Publishes a finished load of generation `generation`; older ones are dropped.
    void publish(quint64 generation, const struct FileLoadResult& result);

    // The header's symbol and colour name by the lower-cased extension.
    static QString iconNameForPath(const QString& path);
    static QString iconColorNameForPath(const QString& path);

    // The decoded image of the viewer that published `id`, for the image provider;
    // `vector` holds an SVG's text, to be drawn at the size shown.
    struct PublishedImage {
        QImage image;
        QByteArray vector;
    };
    static PublishedImage imageForId(const QString& id);

signals:
    void contentChanged();
    void revealFailureChanged();
    void viewModeChanged();
    void fileInfoChanged();
    void loadFinished();
    void openFileRequested(const QString& path);

private:
    QString m_path;
    QString m_revealFailure;
    QString m_projectRoot;
    QString m_imageId;
    FileViewerContent m_content;
    FileViewerMode m_mode = FileViewerMode::rendered;
    std::optional<FileInfo> m_info;
    quint64 m_generation = 0;
};

} // namespace velmo
