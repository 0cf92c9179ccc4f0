#pragma once
// Opens a link of chat text: only http, https and mailto leave the app; any
// other scheme, and a relative link, is ignored here.
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace velmo {

class MarkdownLinks : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    static bool isOpenable(const QUrl& url);
    // Opens the link when it is openable; returns whether it did.
    Q_INVOKABLE bool open(const QString& link);
};

} // namespace velmo
