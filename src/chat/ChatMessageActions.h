#pragma once
// What the message views do outside themselves: quote or copy a message,
// bring the analysis panel back, open a file in the file viewer, and the
// colours that depend on the layout style.
#include "core/PanelLayout.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace velmo {

class ChatMessageActions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static ChatMessageActions* create(QQmlEngine*, QJSEngine*);

    // Posts `quoteMessageRequested` with the text.
    Q_INVOKABLE void quote(const QString& text);
    // Clears the clipboard, then writes the text to it as plain text.
    Q_INVOKABLE void copy(const QString& text);
    // Posts `reopenAnalysisPanel`.
    Q_INVOKABLE void reopenAnalysisPanel();
    // Opens an absolute path in the file viewer.
    Q_INVOKABLE void openFile(const QString& path);
    // Opens a message's whole text (one shown folded) in the file viewer, from
    // a file of its own in the temporary folder.
    Q_INVOKABLE void openWholeText(const QString& messageId, const QString& text);
    // That file: the message id's letters, digits and dashes name it.
    static QString wholeTextPath(const QString& messageId);

    // The tag colour of a touched file's action in a layout style.
    Q_INVOKABLE static QColor actionColor(const QString& action, velmo::LayoutStyle style);

private:
    explicit ChatMessageActions(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace velmo
