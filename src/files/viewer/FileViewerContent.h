#pragma once
// What the file viewer shows for one file: the kind the loader chose and the
// payload that kind needs, plus the file's facts.
#include <QDateTime>
#include <QImage>
#include <QString>

namespace velmo {

enum class CodeLanguage { swift, javascript, typescript, python, json, yaml, markdown, html, css, go, rust, ruby, shell, plainText };

// Maps a (case-insensitive) extension; anything unknown is plain text.
CodeLanguage codeLanguageFromExtension(const QString& extension);
QString rawValue(CodeLanguage language);    // "javascript", "text"
QString displayName(CodeLanguage language); // "JavaScript", "Plain Text"

enum class FileViewerMode { rendered, source };

struct FileInfo {
    QString path;
    QString name;
    qint64 size = 0;
    QDateTime modificationDate;
    QString fileType; // the extension as written, no dot
    bool operator==(const FileInfo&) const = default;
};

struct FileViewerContent {
    enum class Kind { text, code, markdown, json, html, pdf, image, unsupported, error, loading };
    Kind kind = Kind::loading;
    QString text;                 // text kinds: the file's text; error: the message
    CodeLanguage language = CodeLanguage::plainText;
    QString path;                 // html, pdf: the file itself
    QByteArray bytes;             // image: the file's bytes
    QImage image;                 // image: decoded on the loader's thread; null when it did not decode
    QByteArray vector;            // image: an SVG's filtered text, drawn again at each size it is shown
    FileInfo info;                // unsupported: the facts shown
    qint64 sizeLimit = 0;         // unsupported: the preview's limit the file is over; 0: its kind is not previewed
};

} // namespace velmo
