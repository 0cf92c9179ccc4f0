#pragma once
// The colour names of the explorer's and viewer's icon tables as colours:
// fixed system colours; "gray", "secondary" and unknown names are white at 70 %.
#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace velmo {

class FileTint : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE static QColor color(const QString& name);
    // The "+" mark's colour for a recency (0 newest … 3), clear for none.
    Q_INVOKABLE static QColor recencyColor(int recency);
};

} // namespace velmo
