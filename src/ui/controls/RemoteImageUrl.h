#pragma once
// Which picture addresses the app may load, and how an allowed one becomes an
// `image://remote/...` source. Pictures named by pages, agents or servers come
// only over https (plain http only from this machine), never from files or data.
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace velmo {

class RemoteImageUrl : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    static bool isAllowed(const QUrl& url);
    // The image source for `address`, or an empty text when it may not be loaded.
    Q_INVOKABLE static QString source(const QString& address);
    // The address an `image://remote/` id names (the inverse of source()).
    static QUrl fromImageId(const QString& id);
};

} // namespace velmo
