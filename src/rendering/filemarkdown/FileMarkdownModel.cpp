#include "rendering/filemarkdown/FileMarkdownModel.h"

#include "platform/ResolvedPath.h"
#include "rendering/highlight/SharedCodeHighlighter.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace velmo {

namespace {

QString languageOf(const QString& info)
{
    return info.trimmed().section(QRegularExpression(QStringLiteral("\\s+")), 0, 0);
}

struct Flattener {
    QVector<FileMarkdownRow> rows;
    QString pendingMarker;

    void emitRow(FileMarkdownRow row, int quoteDepth, int listDepth)
    {
        row.quoteDepth = quoteDepth;
        row.listDepth = listDepth;
        row.marker = std::exchange(pendingMarker, QString());
        rows << std::move(row);
    }

    void walk(const MarkdownNode& node, int quoteDepth, int listDepth)
    {
        FileMarkdownRow row;
        switch (node.kind) {
        case MarkdownNode::Kind::Document:
            for (const MarkdownNode& child : node.children)
                walk(child, quoteDepth, listDepth);
            return;
        case MarkdownNode::Kind::BlockQuote:
            for (const MarkdownNode& child : node.children)
                walk(child, quoteDepth + 1, listDepth);
            return;
        case MarkdownNode::Kind::List: walkList(node, quoteDepth, listDepth); return;
        case MarkdownNode::Kind::Heading:
            row.kind = FileMarkdownRow::Kind::Heading;
            row.headingLevel = node.headingLevel;
            row.runs = node.runs;
            break;
        case MarkdownNode::Kind::Paragraph:
            row.kind = FileMarkdownRow::Kind::Paragraph;
            row.runs = node.runs;
            break;
        case MarkdownNode::Kind::CodeBlock:
            row.language = languageOf(node.info);
            row.kind = row.language.compare(QLatin1String("mermaid"), Qt::CaseInsensitive) == 0 ? FileMarkdownRow::Kind::Mermaid
                                                                                               : FileMarkdownRow::Kind::Code;
            row.code = node.literal;
            break;
        case MarkdownNode::Kind::ThematicBreak: row.kind = FileMarkdownRow::Kind::Rule; break;
        case MarkdownNode::Kind::Table:
            row.kind = FileMarkdownRow::Kind::Table;
            row.table = node;
            break;
        default: return;
        }
        emitRow(std::move(row), quoteDepth, listDepth);
    }

    void walkList(const MarkdownNode& list, int quoteDepth, int listDepth)
    {
        int number = list.listStart;
        for (const MarkdownNode& item : list.children) {
            if (item.taskChecked)
                pendingMarker = *item.taskChecked ? QStringLiteral("☑") : QStringLiteral("☐");
            else
                pendingMarker = list.ordered ? QStringLiteral("%1.").arg(number) : QStringLiteral("•");
            ++number;
            for (const MarkdownNode& child : item.children)
                walk(child, quoteDepth, listDepth + 1);
            if (!pendingMarker.isEmpty()) // an empty item still shows its marker
                emitRow(FileMarkdownRow{}, quoteDepth, listDepth + 1);
        }
    }
};

QString plainText(const MarkdownRuns& runs)
{
    QString text;
    for (const MarkdownRun& run : runs)
        text += run.text;
    return text;
}

QString alignmentName(MarkdownAlignment alignment)
{
    switch (alignment) {
    case MarkdownAlignment::Left: return QStringLiteral("left");
    case MarkdownAlignment::Center: return QStringLiteral("center");
    case MarkdownAlignment::Right: return QStringLiteral("right");
    case MarkdownAlignment::None: break;
    }
    return {};
}

bool isInside(const QString& path, const QString& root)
{
    const QString cleanRoot = QDir::cleanPath(root);
    return path == cleanRoot || path.startsWith(cleanRoot + QLatin1Char('/'));
}

} // namespace

QVector<FileMarkdownRow> flattenMarkdown(const MarkdownNode& document)
{
    Flattener flattener;
    flattener.walk(document, 0, 0);
    return flattener.rows;
}

MarkdownLinkTarget resolveMarkdownLink(const QString& url, const QString& baseDirectory, const QString& projectRoot)
{
    if (!isAllowedMarkdownLink(url))
        return {};
    const QUrl parsed(url.trimmed());
    if (!parsed.scheme().isEmpty())
        return {MarkdownLinkTarget::Kind::External, parsed.toString()};
    if (baseDirectory.isEmpty() || projectRoot.isEmpty() || parsed.path().isEmpty())
        return {};
    const QString path = QDir::cleanPath(QDir(baseDirectory).absoluteFilePath(parsed.path()));
    // Symbolic links may not lead out of the project either; a path that
    // cannot be resolved is outside.
    const auto real = resolvedPathAllowingMissing(path);
    const auto realRoot = resolvedPathAllowingMissing(projectRoot);
    if (!real || !realRoot || !isInside(*real, *realRoot))
        return {};
    return {MarkdownLinkTarget::Kind::ProjectFile, path};
}

FileMarkdownModel::FileMarkdownModel(QObject* parent)
    : QAbstractListModel(parent)
    , m_theme(FileMarkdownTheme::forStyle(m_style))
{
}

void FileMarkdownModel::setMarkdown(const QString& markdown)
{
    if (markdown == m_markdown && !m_rows.isEmpty())
        return;
    m_markdown = markdown;
    beginResetModel();
    m_rows = flattenMarkdown(parseMarkdownDocument(markdown));
    endResetModel();
    emit markdownChanged();
}

CodeHighlighter* FileMarkdownModel::highlighter() const
{
    return sharedCodeHighlighter();
}

void FileMarkdownModel::setLayoutStyle(LayoutStyle style)
{
    if (style == m_style)
        return;
    m_style = style;
    m_theme = FileMarkdownTheme::forStyle(style);
    emit layoutStyleChanged();
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
}

int FileMarkdownModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

MarkdownTextStyle FileMarkdownModel::textStyle(const FileMarkdownRow& row) const
{
    if (row.kind == FileMarkdownRow::Kind::Heading)
        return m_theme.heading(row.headingLevel);
    if (row.quoteDepth > 0)
        return m_theme.quote();
    return m_theme.body();
}

MarkdownBlockSpacing FileMarkdownModel::spacingOf(const FileMarkdownRow& row) const
{
    if (row.kind == FileMarkdownRow::Kind::Heading)
        return m_theme.headingSpacing(row.headingLevel);
    // Paragraphs of list items sit close together; other blocks keep 8 above and below.
    if (row.kind == FileMarkdownRow::Kind::Paragraph && row.listDepth > 0)
        return {3, 3};
    return {8, 8};
}

QVariant FileMarkdownModel::tableRows(const FileMarkdownRow& row) const
{
    QVariantList rows;
    for (const MarkdownNode& tableRow : row.table.children) {
        const bool header = tableRow.kind == MarkdownNode::Kind::TableHeader;
        const MarkdownTextStyle style = m_theme.tableCell(header);
        QVariantList cells;
        for (const MarkdownNode& cell : tableRow.children) {
            cells << QVariantMap{
                {QStringLiteral("runs"), QVariant::fromValue(cell.runs)},
                {QStringLiteral("text"), plainText(cell.runs)},
                {QStringLiteral("alignment"), alignmentName(cell.alignment)},
                {QStringLiteral("header"), header},
                {QStringLiteral("fontSize"), style.fontSize},
                {QStringLiteral("fontWeight"), style.weight},
                {QStringLiteral("color"), style.color},
            };
        }
        rows << QVariant(cells);
    }
    return rows;
}

QVariant FileMarkdownModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const FileMarkdownRow& row = m_rows.at(index.row());
    const MarkdownTextStyle style = textStyle(row);
    switch (role) {
    case KindRole: return int(row.kind);
    case HeadingLevelRole: return row.headingLevel;
    case QuoteDepthRole: return row.quoteDepth;
    case ListDepthRole: return row.listDepth;
    case MarkerRole: return row.marker;
    case RunsRole: return QVariant::fromValue(row.runs);
    case PlainTextRole: return plainText(row.runs);
    case LanguageRole: return row.language;
    case CodeRole: return row.code;
    case FontSizeRole: return style.fontSize;
    case FontWeightRole: return style.weight;
    case ItalicRole: return style.italic;
    case TextColorRole: return style.color;
    case RuleColorRole: return m_theme.headingRule(row.headingLevel);
    case SpacingAboveRole: return spacingOf(row).above;
    case SpacingBelowRole: return spacingOf(row).below;
    case TableRowsRole: return tableRows(row);
    case TableColumnsRole: return row.table.children.isEmpty() ? 0 : int(row.table.children.first().children.size());
    }
    return {};
}

QHash<int, QByteArray> FileMarkdownModel::roleNames() const
{
    return {
        {KindRole, "kind"}, {HeadingLevelRole, "headingLevel"}, {QuoteDepthRole, "quoteDepth"},
        {ListDepthRole, "listDepth"}, {MarkerRole, "marker"}, {RunsRole, "runs"}, {PlainTextRole, "plainText"},
        {LanguageRole, "language"}, {CodeRole, "code"}, {FontSizeRole, "fontSize"}, {FontWeightRole, "fontWeight"},
        {ItalicRole, "italic"}, {TextColorRole, "textColor"}, {RuleColorRole, "ruleColor"},
        {SpacingAboveRole, "spacingAbove"}, {SpacingBelowRole, "spacingBelow"}, {TableRowsRole, "tableRows"},
        {TableColumnsRole, "tableColumns"},
    };
}

void FileMarkdownModel::activateLink(const QString& url)
{
    const MarkdownLinkTarget target = resolveMarkdownLink(url, m_baseDirectory, m_projectRoot);
    switch (target.kind) {
    case MarkdownLinkTarget::Kind::External: QDesktopServices::openUrl(QUrl(target.target)); break;
    case MarkdownLinkTarget::Kind::ProjectFile: emit fileLinkActivated(target.target); break;
    case MarkdownLinkTarget::Kind::Ignored: break;
    }
}

} // namespace velmo
