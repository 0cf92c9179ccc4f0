#include "chat/ChatPasteHandler.h"

#include "chat/PastedImageStore.h"
#include "core/Log.h"

#include <QFileInfo>
#include <QMimeData>
#include <QTextBoundaryFinder>
#include <QUrl>

namespace velmo {

namespace {

// Picture formats looked for, best first; any other "image/" type comes after.
const QStringList kImageTypes{QStringLiteral("image/png"), QStringLiteral("image/tiff"), QStringLiteral("image/jpeg")};

QByteArray imageBytes(const QMimeData& data)
{
    const QStringList types = ChatPasteHandler::imageTypes(data.formats());
    return types.isEmpty() ? QByteArray() : data.data(types.first());
}

} // namespace

QStringList ChatPasteHandler::imageTypes(const QStringList& formats)
{
    QStringList types;
    for (const QString& type : kImageTypes) {
        if (formats.contains(type))
            types.append(type);
    }
    for (const QString& type : formats) {
        if (type.startsWith(QLatin1String("image/")) && !types.contains(type))
            types.append(type);
    }
    return types;
}

ChatPasteHandler::ChatPasteHandler(std::function<const QMimeData*()> clipboard, const PastedImageStore* images)
    : m_clipboard(std::move(clipboard)), m_images(images)
{
}

int ChatPasteHandler::graphemeCount(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

bool ChatPasteHandler::isImagePath(const QString& path)
{
    static const QStringList extensions{"png", "jpg", "jpeg", "gif", "webp", "heic", "tiff", "bmp"};
    return extensions.contains(QFileInfo(path).suffix().toLower());
}

QString ChatPasteHandler::clipboardText() const
{
    const QMimeData* data = m_clipboard ? m_clipboard() : nullptr;
    return data && data->hasText() ? data->text() : QString();
}

std::optional<QString> ChatPasteHandler::savePastedImage() const
{
    const QMimeData* data = m_clipboard ? m_clipboard() : nullptr;
    if (!data || !m_images || !clipboardText().isEmpty())
        return std::nullopt;
    const QByteArray bytes = imageBytes(*data);
    if (bytes.isEmpty())
        return std::nullopt;
    return m_images->save(bytes, QStringLiteral("pasted_"));
}

QString ChatPasteHandler::insertedText(const QString& old, const QString& now)
{
    const qsizetype shorter = std::min(old.size(), now.size());
    qsizetype head = 0;
    while (head < shorter && old.at(head) == now.at(head))
        ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && old.at(old.size() - 1 - tail) == now.at(now.size() - 1 - tail))
        ++tail;
    // Never split a character made of two UTF-16 units.
    if (head > 0 && now.at(head - 1).isHighSurrogate())
        --head;
    if (tail > 0 && now.at(now.size() - tail).isLowSurrogate())
        --tail;
    return now.mid(head, now.size() - head - tail);
}

ChatPasteHandler::Outcome ChatPasteHandler::divertTextChange(const QString& old, const QString& now,
                                                             bool explicitPaste) const
{
    if (explicitPaste && now.toUtf8().size() - old.toUtf8().size() > kLargePasteBytes)
        return {Action::clip, insertedText(old, now)};
    const int growth = graphemeCount(now) - graphemeCount(old);
    if (growth < kLeastGrowth)
        return {};
    // The grown text is the clipboard's text or the user's own (an input
    // method's commit, a completion): a picture on the clipboard never replaces it.
    const QString pasted = clipboardText();
    if (pasted.isEmpty() || graphemeCount(pasted) != growth)
        return {};
    const QString path = pasted.trimmed();
    if (isImagePath(path) && QFileInfo(path).isFile())
        return {Action::attach, QFileInfo(path).absoluteFilePath()};
    if (!explicitPaste || (growth <= kShortTextChars && pasted.count('\n') < kShortTextLines))
        return {};
    return {Action::clip, insertedText(old, now)};
}

ChatPasteHandler::Outcome ChatPasteHandler::divertPasteKey() const
{
    if (const std::optional<QString> image = savePastedImage())
        return {Action::attach, *image};
    const QString pasted = clipboardText();
    if (pasted.toUtf8().size() > kLargePasteBytes)
        return {Action::clip, pasted};
    return {};
}

QStringList ChatPasteHandler::attachmentsFromDrop(const QMimeData& data) const
{
    QStringList paths;
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile()) {
            logWarning(chat) << QStringLiteral("panel.drop: refused a non-local address");
            continue;
        }
        logDebug(chat) << QStringLiteral("panel.drop: fileURL attached: ") + url.fileName();
        paths.append(url.toLocalFile());
    }
    // Without a local file (a picture dragged from a web page) the drop's image data is used.
    if (!paths.isEmpty())
        return paths;
    const QByteArray bytes = imageBytes(data);
    if (bytes.isEmpty()) {
        logWarning(chat) << QStringLiteral("panel.drop: No image data received");
        return paths;
    }
    if (!m_images)
        return paths;
    if (const std::optional<QString> saved = m_images->save(bytes, QStringLiteral("dropped_"))) {
        logDebug(chat) << QStringLiteral("panel.drop: Saved dropped image to: %1 (%2 bytes)")
                              .arg(QFileInfo(*saved).fileName())
                              .arg(bytes.size());
        paths.append(*saved);
    } else {
        logError(chat) << QStringLiteral("panel.drop: Failed to write image to temp file");
    }
    return paths;
}

} // namespace velmo
