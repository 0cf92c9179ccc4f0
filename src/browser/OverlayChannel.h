#pragma once
// The object a page's overlay channel offers to the overlay script: one per
// page, so a message is known to come from that page's own overlay world.
#include <QObject>
#include <QVariantMap>

namespace velmo {

class OverlayChannel : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void post(const QVariantMap& message) { emit posted(message); }

signals:
    void posted(const QVariantMap& message);
};

} // namespace velmo
