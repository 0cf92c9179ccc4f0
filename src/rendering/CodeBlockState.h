#pragma once
// The state and rules of one code block view: the header label, the line
// numbers, the copy feedback, and the code text, shown plain and monospaced at
// once and coloured when the highlighter answers.
#include "rendering/highlight/CodeHighlighter.h"

#include <QObject>
#include <QPointer>
#include <QQuickTextDocument>
#include <QtQml/qqmlregistration.h>

namespace velmo {

class CodeBlockState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString code READ code WRITE setCode NOTIFY codeChanged)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(QQuickTextDocument* document READ document WRITE setDocument NOTIFY documentChanged)
    Q_PROPERTY(bool hovering READ hovering WRITE setHovering NOTIFY hoveringChanged)
    Q_PROPERTY(bool copied READ copied NOTIFY copiedChanged)
    Q_PROPERTY(bool showsCopyButton READ showsCopyButton NOTIFY copyButtonChanged)
    Q_PROPERTY(QString headerLabel READ headerLabel NOTIFY languageChanged)
    Q_PROPERTY(QString lineNumbers READ lineNumbers NOTIFY codeChanged)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY codeChanged)
    Q_PROPERTY(bool highlighted READ highlighted NOTIFY highlightedChanged)
public:
    static constexpr int kCopiedFeedbackMs = 2000;

    explicit CodeBlockState(QObject* parent = nullptr);

    QString code() const { return m_code; }
    void setCode(const QString& code);
    QString language() const { return m_language; }
    void setLanguage(const QString& language);
    QQuickTextDocument* document() const { return m_document; }
    void setDocument(QQuickTextDocument* document);
    bool hovering() const { return m_hovering; }
    void setHovering(bool hovering);
    bool copied() const { return m_copied; }
    bool showsCopyButton() const { return m_hovering || m_copied; }
    bool highlighted() const { return m_highlighted; }

    QString headerLabel() const { return headerLabel(m_language); }
    QString lineNumbers() const { return lineNumbers(m_code); }
    int lineCount() const { return lineCount(m_code); }

    static QString headerLabel(const QString& language);
    // One number per piece between line feeds, at least one: a final line feed adds a number.
    static int lineCount(const QString& code);
    static QString lineNumbers(const QString& code);

    // The highlighter asked for colours; null means plain text. Defaults to the shared one.
    void setHighlighter(CodeHighlighter* highlighter);

    // Puts exactly the code on the clipboard and shows "Copied!" for two seconds.
    Q_INVOKABLE void copy();

signals:
    void codeChanged();
    void languageChanged();
    void documentChanged();
    void hoveringChanged();
    void copiedChanged();
    void copyButtonChanged();
    void highlightedChanged();

private:
    void setCopied(bool copied);
    void setHighlighted(bool highlighted);
    void render();
    void applyHighlight(const HighlightedCode& result);

    QString m_code;
    QString m_language;
    QPointer<QQuickTextDocument> m_document;
    CodeHighlighter* m_highlighter = nullptr;
    bool m_hasOwnHighlighter = false;
    bool m_hovering = false;
    bool m_copied = false;
    bool m_highlighted = false;
    quint64 m_request = 0;
};

} // namespace velmo
