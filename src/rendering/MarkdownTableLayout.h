#pragma once
// What the table view needs beyond the cells: each column's width (its widest
// cell, formatted, plus the cell padding) and each column's alignment.
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace velmo {

class MarkdownTableLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap table READ table WRITE setTable NOTIFY tableChanged)
    Q_PROPERTY(QStringList headers READ headers NOTIFY tableChanged)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY tableChanged)
    Q_PROPERTY(QVariantList columnWidths READ columnWidths NOTIFY tableChanged)
    Q_PROPERTY(double totalWidth READ totalWidth NOTIFY tableChanged)
public:
    static constexpr double kCellHorizontalPadding = 12;
    static constexpr double kCellVerticalPadding = 8;

    using QObject::QObject;

    QVariantMap table() const { return m_table; }
    void setTable(const QVariantMap& table);
    QStringList headers() const;
    QVariantList rows() const;
    QVariantList columnWidths() const { return m_columnWidths; }
    double totalWidth() const;

    // A column's width in `available` points: the widest cell, with the room left over shared evenly.
    Q_INVOKABLE double columnWidth(int column, double available) const;
    // The Qt horizontal alignment of a column: leading when the table names none for it.
    Q_INVOKABLE int alignment(int column) const;
    // Whether a data row is tinted (the second, fourth, ...).
    Q_INVOKABLE static bool isTinted(int row) { return row % 2 == 1; }

signals:
    void tableChanged();

private:
    void measure();

    QVariantMap m_table;
    QVariantList m_columnWidths;
};

} // namespace velmo
