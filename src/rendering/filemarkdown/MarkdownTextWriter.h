#pragma once
// Writes a block's runs into a TextEdit's document as character formats, so
// the text is never read as HTML.
#include "rendering/filemarkdown/MarkdownNode.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QtQml/qqmlregistration.h>

class QTextDocument;

namespace velmo {

class MarkdownTextWriter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument* document READ document WRITE setDocument NOTIFY changed)
    Q_PROPERTY(QVariant runs READ runs WRITE setRuns NOTIFY changed)
    Q_PROPERTY(QColor color MEMBER m_color WRITE setColor NOTIFY changed)
    Q_PROPERTY(QColor accent MEMBER m_accent WRITE setAccent NOTIFY changed)
    Q_PROPERTY(QColor codeBackground MEMBER m_codeBackground WRITE setCodeBackground NOTIFY changed)
    Q_PROPERTY(int fontSize MEMBER m_fontSize WRITE setFontSize NOTIFY changed)
    Q_PROPERTY(int fontWeight MEMBER m_fontWeight WRITE setFontWeight NOTIFY changed)
    Q_PROPERTY(bool italic MEMBER m_italic WRITE setItalic NOTIFY changed)
public:
    using QObject::QObject;

    QQuickTextDocument* document() const { return m_document; }
    void setDocument(QQuickTextDocument* document);
    QVariant runs() const { return QVariant::fromValue(m_runs); }
    void setRuns(const QVariant& runs);
    void setColor(const QColor& c) { m_color = c; rewrite(); }
    void setAccent(const QColor& c) { m_accent = c; rewrite(); }
    void setCodeBackground(const QColor& c) { m_codeBackground = c; rewrite(); }
    void setFontSize(int s) { m_fontSize = s; rewrite(); }
    void setFontWeight(int w) { m_fontWeight = w; rewrite(); }
    void setItalic(bool i) { m_italic = i; rewrite(); }

    // The runs into `document` with these colours and sizes (tests call it directly).
    static void write(QTextDocument* document, const MarkdownRuns& runs, const QColor& color, const QColor& accent,
                      const QColor& codeBackground, int fontSize, int fontWeight, bool italic);

signals:
    void changed();

private:
    void rewrite();

    QPointer<QQuickTextDocument> m_document;
    MarkdownRuns m_runs;
    QColor m_color = Qt::white;
    QColor m_accent = Qt::blue;
    QColor m_codeBackground = Qt::transparent;
    int m_fontSize = 14;
    int m_fontWeight = 400;
    bool m_italic = false;
};

} // namespace velmo
