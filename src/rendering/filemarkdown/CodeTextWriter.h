#pragma once
// Writes a code block into a TextEdit's document: plain monospaced text at
// once, the highlighter's colours when they arrive.
#include "rendering/filemarkdown/FileMarkdownModel.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QtQml/qqmlregistration.h>

class QTextDocument;

namespace velmo {


struct HighlightedCode;

class CodeTextWriter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument* document MEMBER m_document WRITE setDocument NOTIFY changed)
    Q_PROPERTY(QString code MEMBER m_code WRITE setCode NOTIFY changed)
    Q_PROPERTY(QString language MEMBER m_language WRITE setLanguage NOTIFY changed)
    Q_PROPERTY(velmo::FileMarkdownModel* model MEMBER m_model WRITE setModel NOTIFY changed)
    Q_PROPERTY(bool highlighted READ highlighted NOTIFY changed)
public:
    using QObject::QObject;

    void setDocument(QQuickTextDocument* document) { m_document = document; rewrite(); }
    void setCode(const QString& code) { m_code = code; rewrite(); }
    void setLanguage(const QString& language) { m_language = language; rewrite(); }
    void setModel(FileMarkdownModel* model) { m_model = model; rewrite(); }
    bool highlighted() const { return m_highlighted; }

    static void write(QTextDocument* document, const HighlightedCode& code);

signals:
    void changed();

private:
    void rewrite();
    void apply(const HighlightedCode& code, quint64 generation);

    QPointer<QQuickTextDocument> m_document;
    QString m_code;
    QString m_language;
    QPointer<FileMarkdownModel> m_model;
    bool m_highlighted = false;
    quint64 m_generation = 0;
};

} // namespace velmo
