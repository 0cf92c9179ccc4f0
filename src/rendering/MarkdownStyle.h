#pragma once
// The fonts and colours of the chat's Markdown views that depend on a block.
#include <QColor>
#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmo {

class MarkdownStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QFont codeFont READ codeFont CONSTANT)
    Q_PROPERTY(QFont headerCellFont READ headerCellFont CONSTANT)
    Q_PROPERTY(QColor quoteBar READ quoteBar CONSTANT)
public:
    using QObject::QObject;

    // Title, title 2, title 3 and headline for levels 1 to 4, semibold.
    Q_INVOKABLE static QFont headingFont(int level);
    static QFont codeFont();
    static QFont headerCellFont();
    // The accent at 0.6.
    static QColor quoteBar();
};

} // namespace velmo
