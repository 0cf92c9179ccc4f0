#pragma once
// Image files of the chat input: pasted and dropped pictures written into a
// private folder (0700) as new files (O_EXCL, 0600) named after the format
// their bytes really have, and removed once they are a day old.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace velmo {

class PastedImageStore {
public:
    static constexpr qint64 kMaxAgeSeconds = 24 * 60 * 60;

    // The folder under the user's cache location unless given.
    explicit PastedImageStore(QString folder = QString());
    static QString defaultFolder();
    // Makes the folder if needed and lets only the user list or enter it.
    static bool ensurePrivateFolder(const QString& folder);

    const QString& folder() const { return m_folder; }
    // Writes the bytes as "<prefix><8 upper-case UUID chars>.<ext>"; none when
    // the bytes are no image or the file cannot be written.
    std::optional<QString> save(const QByteArray& bytes, const QString& prefix) const;
    // Removes the folder's files last modified before `now` minus a day.
    void removeExpired(const QDateTime& now = QDateTime::currentDateTimeUtc()) const;
    // The file extension of the image format the bytes hold, else empty.
    static QString sniffedExtension(const QByteArray& bytes);

private:
    QString m_folder;
};

} // namespace velmo
