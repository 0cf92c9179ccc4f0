#include "rendering/MarkdownTableLayout.h"

#include "rendering/MarkdownBlock.h"
#include "rendering/MarkdownStyle.h"
#include "rendering/RenderCaches.h"
#include "rendering/RunFormats.h"
#include "ui/theme/TextStyles.h"

#include <QTextDocument>

#include <cmath>

namespace velmo {

namespace {

double cellWidth(const QString& text, const QFont& font)
{
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(font);
    writeRuns(&document, cachedFormattedText(text));
    return std::ceil(document.idealWidth()) + 2 * MarkdownTableLayout::kCellHorizontalPadding;
}

} // namespace

void MarkdownTableLayout::setTable(const QVariantMap& table)
{
    if (m_table == table)
        return;
    m_table = table;
    measure();
    emit tableChanged();
}

QStringList MarkdownTableLayout::headers() const
{
    return m_table.value(QStringLiteral("headers")).toStringList();
}

QVariantList MarkdownTableLayout::rows() const
{
    return m_table.value(QStringLiteral("rows")).toList();
}

double MarkdownTableLayout::totalWidth() const
{
    double total = 0;
    for (const QVariant& width : m_columnWidths)
        total += width.toDouble();
    return total;
}

double MarkdownTableLayout::columnWidth(int column, double available) const
{
    if (column < 0 || column >= m_columnWidths.size())
        return 0;
    const double spare = std::max(0.0, available - totalWidth());
    return m_columnWidths[column].toDouble() + spare / double(m_columnWidths.size());
}

int MarkdownTableLayout::alignment(int column) const
{
    const QVariantList alignments = m_table.value(QStringLiteral("alignments")).toList();
    const auto value = column >= 0 && column < alignments.size()
        ? MarkdownTableAlignment(alignments[column].toInt()) : MarkdownTableAlignment::leading;
    switch (value) {
    case MarkdownTableAlignment::center: return Qt::AlignHCenter;
    case MarkdownTableAlignment::trailing: return Qt::AlignRight;
    case MarkdownTableAlignment::leading: break;
    }
    return Qt::AlignLeft;
}

void MarkdownTableLayout::measure()
{
    const QFont body = font(textStyles::body);
    const QFont header = MarkdownStyle::headerCellFont();
    const QStringList headerCells = headers();
    QList<double> widths;
    for (const QString& cell : headerCells)
        widths.append(cellWidth(cell, header));
    for (const QVariant& row : rows()) {
        const QStringList cells = row.toStringList();
        for (int column = 0; column < std::min(cells.size(), widths.size()); ++column)
            widths[column] = std::max(widths[column], cellWidth(cells[column], body));
    }
    m_columnWidths.clear();
    for (double width : widths)
        m_columnWidths.append(width);
}

} // namespace velmo
