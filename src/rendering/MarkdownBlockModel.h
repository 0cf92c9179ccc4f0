#pragma once
// The blocks of one chat text as rows for the Markdown view, taken from the
// block cache. A growing text changes only the rows whose blocks changed, so
// the views of earlier blocks (and a selection in them) survive streaming.
#include "rendering/MarkdownBlock.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace velmo {

class MarkdownBlockModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        BlockIdRole = Qt::UserRole + 1,
        KindRole,
        ContentRole,
        LevelRole,
        LanguageRole,
        MarkerRole,
        TableRole,
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    QString text() const { return m_text; }
    void setText(const QString& text);
    int count() const { return int(m_blocks.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // "heading", "codeBlock", "listItem", ... as the view's delegates are named.
    static QString kindName(MarkdownBlockKind kind);
    // "•" for an unordered item, "<n>." for an ordered one.
    static QString listMarker(const MarkdownBlock& block);
    static QVariantMap tableData(const MarkdownTable& table);

signals:
    void textChanged();
    void countChanged();

private:
    void applyBlocks(QList<MarkdownBlock> blocks);

    QString m_text;
    QList<MarkdownBlock> m_blocks;
};

} // namespace velmo
