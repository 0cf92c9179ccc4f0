#pragma once
// Fills a TextEdit's document with the formatted runs of one chat text, taken
// from the formatted-text cache.
#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QtQml/qqmlregistration.h>

namespace velmo {

class FormattedTextDocument : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickTextDocument* document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    // The text as shown, without the markers.
    Q_PROPERTY(QString shownText READ shownText NOTIFY shownTextChanged)
public:
    using QObject::QObject;

    QQuickTextDocument* document() const { return m_document; }
    void setDocument(QQuickTextDocument* document);
    QString text() const { return m_text; }
    void setText(const QString& text);
    QString shownText() const { return m_shownText; }

signals:
    void documentChanged();
    void textChanged();
    void shownTextChanged();

private:
    void render();

    QPointer<QQuickTextDocument> m_document;
    QString m_text;
    QString m_shownText;
};

} // namespace velmo
