#pragma once
// The one object the renderer page sees over its web channel.
#include <QObject>
#include <QVariant>

namespace velmo {

class MermaidPageBridge : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE void pageReady() { emit ready(); }
    Q_INVOKABLE void deliver(int requestId, const QVariant& body) { emit delivered(requestId, body); }

signals:
    void ready();
    void delivered(int requestId, const QVariant& body);
};

} // namespace velmo
