#include "ui/theme/IconTable.h"

#include <QHash>

namespace velmo {

namespace {

// One entry per line, symbol first: the build reads the lucide names from these
// lines to embed exactly the SVGs the table uses, so keep the form.
const QList<IconTableEntry> kEntries{
    {"antenna.radiowaves.left.and.right", "radio-tower"},
    {"archivebox", "archive"},
    {"archivebox.fill", "archive"},
    {"arrow.clockwise", "rotate-cw"},
    {"arrow.counterclockwise", "rotate-ccw"},
    {"arrow.down.circle", "circle-arrow-down"},
    {"arrow.down.circle.fill", "circle-arrow-down"},
    {"arrow.down.doc", "file-down"},
    {"arrow.down.right.and.arrow.up.left", "minimize-2"},
    {"arrow.left.arrow.right", "arrow-left-right"},
    {"arrow.right", "arrow-right"},
    {"arrow.triangle.2.circlepath", "refresh-cw"},
    {"arrow.up.bin", "archive-restore"},
    {"arrow.up.circle", "circle-arrow-up"},
    {"arrow.up.circle.fill", "circle-arrow-up"},
    {"arrow.up.forward.square", "square-arrow-out-up-right"},
    {"arrow.up.left.and.arrow.down.right", "maximize-2"},
    {"arrow.up.left.and.down.right.magnifyingglass", "scan-search"},
    {"arrow.up.right", "arrow-up-right"},
    {"arrow.up.right.square", "square-arrow-up-right"},
    {"arrow.uturn.right", "redo-2"},
    {"bandage", "bandage"},
    {"books.vertical.fill", "library"},
    {"brain", "brain"},
    {"bubble.left.and.bubble.right", "messages-square"},
    {"bubble.right.fill", "message-square"},
    {"building.2", "building-2"},
    {"building.columns.fill", "landmark"},
    {"calendar", "calendar"},
    {"chart.bar", "chart-column"},
    {"chart.bar.fill", "chart-column"},
    {"chart.bar.xaxis.ascending", "chart-column-increasing"},
    {"chart.dots.scatter", "chart-scatter"},
    {"checkmark", "check"},
    {"checkmark.circle.fill", "circle-check"},
    {"checkmark.seal", "badge-check"},
    {"checkmark.seal.fill", "badge-check"},
    {"checkmark.shield", "shield-check"},
    {"chevron.down", "chevron-down"},
    {"chevron.down.circle.fill", "circle-chevron-down"},
    {"chevron.left", "chevron-left"},
    {"chevron.left.forwardslash.chevron.right", "code-xml"},
    {"chevron.right", "chevron-right"},
    {"chevron.up", "chevron-up"},
    {"chevron.up.circle.fill", "circle-chevron-up"},
    {"circle", "circle"},
    {"circle.dotted", "circle-dashed"},
    {"circle.grid.cross", "shapes"},
    {"clock", "clock"},
    {"clock.badge.checkmark", "clock-check"},
    {"clock.badge.xmark", "clock-alert"},
    {"clock.fill", "clock"},
    {"cpu", "cpu"},
    {"curlybraces", "braces"},
    {"curlybraces.square", "square-code"},
    {"cylinder", "database"},
    {"diamond", "gem"},
    {"doc", "file"},
    {"doc.badge.gearshape", "file-cog"},
    {"doc.fill", "file"},
    {"doc.on.clipboard", "clipboard-list"},
    {"doc.on.doc", "copy"},
    {"doc.plaintext", "file-type"},
    {"doc.questionmark", "file-question-mark"},
    {"doc.richtext", "file-image"},
    {"doc.text", "file-text"},
    {"doc.text.magnifyingglass", "file-search"},
    {"drop.halffull", "droplet"},
    {"envelope.badge.fill", "mail-dot"},
    {"exclamationmark.circle", "circle-alert"},
    {"exclamationmark.circle.fill", "circle-alert"},
    {"exclamationmark.icloud", "cloud-alert"},
    {"exclamationmark.shield", "shield-alert"},
    {"exclamationmark.triangle", "triangle-alert"},
    {"exclamationmark.triangle.fill", "triangle-alert"},
    {"eye", "eye"},
    {"film", "film"},
    {"flask.fill", "flask-conical"},
    {"folder", "folder"},
    {"folder.badge.plus", "folder-plus"},
    {"folder.badge.questionmark", "folder-search"},
    {"folder.fill", "folder"},
    {"g.circle", "circle-letter-g"},
    {"gear", "cog"},
    {"gearshape", "settings"},
    {"globe", "globe"},
    {"globe.badge.chevron.backward", "globe-x"},
    {"hammer", "hammer"},
    {"heart.fill", "heart"},
    {"icloud", "cloud"},
    {"icloud.and.arrow.down", "cloud-download"},
    {"icloud.fill", "cloud"},
    {"icloud.slash", "cloud-off"},
    {"info.circle", "info"},
    {"info.circle.fill", "info"},
    {"internaldrive", "hard-drive"},
    {"iphone", "smartphone"},
    {"keyboard", "keyboard"},
    {"lightbulb.fill", "lightbulb"},
    {"line.3.horizontal.decrease.circle", "list-filter"},
    {"line.3.horizontal.decrease.circle.fill", "list-filter"},
    {"list.bullet", "list"},
    {"list.bullet.rectangle", "square-menu"},
    {"lock.shield", "shield-lock"},
    {"magnifyingglass", "search"},
    {"magnifyingglass.circle", "search"},
    {"map", "map"},
    {"mic.badge.plus", "mic"},
    {"mic.fill", "mic"},
    {"minus", "minus"},
    {"note.text", "notebook-text"},
    {"paintbrush", "paintbrush"},
    {"paintpalette", "palette"},
    {"paperplane", "send"},
    {"pencil", "pencil"},
    {"pencil.and.outline", "pencil-line"},
    {"person.2", "users"},
    {"person.badge.key", "user-key"},
    {"person.badge.shield.checkmark", "user-check"},
    {"person.circle", "circle-user"},
    {"person.crop.square", "square-user"},
    {"person.fill", "user"},
    {"photo", "image"},
    {"photo.on.rectangle", "images"},
    {"play.circle", "circle-play"},
    {"play.circle.fill", "circle-play"},
    {"plus", "plus"},
    {"plus.circle.fill", "circle-plus"},
    {"point.3.connected.trianglepath.dotted", "waypoints"},
    {"puzzlepiece.extension", "puzzle"},
    {"questionmark.bubble", "message-circle-question-mark"},
    {"questionmark.circle", "circle-question-mark"},
    {"questionmark.circle.fill", "circle-question-mark"},
    {"quote.bubble", "message-square-quote"},
    {"rectangle.dashed.badge.record", "square-dashed"},
    {"rectangle.on.rectangle", "layers-2"},
    {"rectangle.split.2x1", "columns-2"},
    {"sidebar.right", "panel-right"},
    {"sparkles", "sparkles"},
    {"sparkles.tv", "tv-minimal-play"},
    {"speaker.wave.2", "volume-2"},
    {"square.and.arrow.down", "download"},
    {"square.grid.2x2", "layout-grid"},
    {"star.fill", "star"},
    {"star.slash", "star-off"},
    {"stop.circle.fill", "circle-stop"},
    {"stop.fill", "square"},
    {"swift", "bird"},
    {"terminal", "terminal"},
    {"terminal.fill", "square-terminal"},
    {"text.bubble", "message-square-text"},
    {"text.magnifyingglass", "text-search"},
    {"text.quote", "text-quote"},
    {"trash", "trash-2"},
    {"tray", "inbox"},
    {"tray.and.arrow.down", "hard-drive-download"},
    {"tray.and.arrow.up", "hard-drive-upload"},
    {"video.fill", "video"},
    {"water.waves", "waves"},
    {"waveform", "audio-waveform"},
    {"waveform.path.ecg", "activity"},
    {"xmark", "x"},
    {"xmark.circle", "circle-x"},
    {"xmark.circle.fill", "circle-x"},
    {"xmark.octagon.fill", "octagon-x"},
};

const QHash<QString, QString>& lookup()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> byName;
        for (const IconTableEntry& entry : kEntries)
            byName.insert(QLatin1String(entry.symbol), QLatin1String(entry.lucide));
        return byName;
    }();
    return table;
}

} // namespace

const QList<IconTableEntry>& iconTable()
{
    return kEntries;
}

QString lucideIconName(const QString& symbolName)
{
    return lookup().value(symbolName);
}

QString lucideResourcePath(const QString& lucideName)
{
    return QStringLiteral(":/icons/lucide/") + lucideName + QStringLiteral(".svg");
}

QString lucideLicensePath()
{
    return QStringLiteral(":/icons/lucide/LICENSE");
}

} // namespace velmo
