#pragma once
// The live transcript as the dictation indicator shows it: the whole text when
// it fits in its lines, else its newest words after a leading ellipsis. Text
// views elide only the end of wrapped text, so the cut is made here.
#include <QFont>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace velmo {

class TranscriptTail : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY inputChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY inputChanged)
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY inputChanged)
    Q_PROPERTY(int maximumLineCount READ maximumLineCount WRITE setMaximumLineCount NOTIFY inputChanged)
    Q_PROPERTY(QString shownText READ shownText NOTIFY inputChanged)

public:
    explicit TranscriptTail(QObject* parent = nullptr);

    const QString& text() const { return m_text; }
    void setText(const QString& text);
    const QFont& font() const { return m_font; }
    void setFont(const QFont& font);
    qreal width() const { return m_width; }
    void setWidth(qreal width);
    int maximumLineCount() const { return m_lines; }
    void setMaximumLineCount(int lines);
    QString shownText() const { return tail(m_text, m_font, m_width, m_lines); }

    // The end of `text` that fits in `lines` lines of `width`, wrapped at word
    // boundaries, after "…" when the start had to go.
    static QString tail(const QString& text, const QFont& font, qreal width, int lines);
    // How many lines `text` takes in `width`.
    static int lineCount(const QString& text, const QFont& font, qreal width);

signals:
    void inputChanged();

private:
    QString m_text;
    QFont m_font;
    qreal m_width = 0;
    int m_lines = 2;
};

} // namespace velmo
