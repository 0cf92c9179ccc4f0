#pragma once
// What the chat input does with a paste or a drop: long text of an explicit
// paste (the paste key, the input menu's Paste) becomes a clip of the text
// inserted, pictures pasted explicitly and the paths of existing image files
// become attachments, short text stays in the field. Text inserted otherwise (a
// middle-click of the selection, an input method, a drop) stays in the field. Dropped local files are attached
// in place; a drop without one has its image data saved; remote addresses are
// never fetched. The handler only decides; the panel applies the outcome.
#include <QString>
#include <QStringList>
#include <functional>

class QMimeData;

namespace velmo {

class PastedImageStore;

class ChatPasteHandler {
public:
    static constexpr qsizetype kLargePasteBytes = 5000; // more than this is always a clip
    static constexpr int kShortTextChars = 100;
    static constexpr int kShortTextLines = 3;
    static constexpr int kLeastGrowth = 2;

    enum class Action { keep, clip, attach };
    struct Outcome {
        Action action = Action::keep;
        QString payload; // the clip's text or the attached file's path
    };

    // `clipboard` gives the clipboard's current content (may be null).
    ChatPasteHandler(std::function<const QMimeData*()> clipboard, const PastedImageStore* images);

    // A change of the field's text from `old` to `now`, made by an explicit
    // paste or not: keep stores `now`; clip and attach keep `old` in the field.
    // A clip holds the inserted text; only an explicit paste becomes one.
    Outcome divertTextChange(const QString& old, const QString& now, bool explicitPaste) const;
    // An explicit paste (Ctrl+V, the input's Paste action) before the field
    // sees it: the clipboard's picture or very long text; keep lets the field paste.
    Outcome divertPasteKey() const;
    // The paths to attach for a drop: its local files in order, else its picture saved.
    QStringList attachmentsFromDrop(const QMimeData& data) const;
    // The picture types among a paste's or drop's formats, best first.
    static QStringList imageTypes(const QStringList& formats);

    static int graphemeCount(const QString& text);
    // What an edit from `old` to `now` put in: `now` without the start and
    // the end it shares with `old`.
    static QString insertedText(const QString& old, const QString& now);
    static bool isImagePath(const QString& path);

private:
    QString clipboardText() const;
    // The clipboard's picture saved as a "pasted_" file, when it holds one and no text.
    std::optional<QString> savePastedImage() const;

    std::function<const QMimeData*()> m_clipboard;
    const PastedImageStore* m_images;
};

} // namespace velmo
