#pragma once
// Opens a link of chat text: only http, https and mailto leave the app; a
// relative link goes to the local opener the app installs (the project's file
// viewer); any other scheme is ignored.
#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace velmo {

class MarkdownLinks : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    static bool isOpenable(const QUrl& url);
    // Takes the relative links; returns whether it opened one.
    static void setLocalLinkOpener(std::function<bool(const QString& link)> opener);
    // Opens the link when it is openable; returns whether it did.
    Q_INVOKABLE bool open(const QString& link);
};

} // namespace velmo
