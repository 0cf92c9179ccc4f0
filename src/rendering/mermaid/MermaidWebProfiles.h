#pragma once
// The off-the-record profiles of the diagram views: one shared by the inline
// cards, one for the detail window. Both read the diagram pages from memory.
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QtWebEngineQuick/qquickwebengineprofile.h>

namespace velmo {

class MermaidWebProfiles : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QQuickWebEngineProfile* display READ display CONSTANT)
    Q_PROPERTY(QQuickWebEngineProfile* zoom READ zoom CONSTANT)
public:
    explicit MermaidWebProfiles(QObject* parent = nullptr);

    QQuickWebEngineProfile* display() const { return m_display; }
    QQuickWebEngineProfile* zoom() const { return m_zoom; }

private:
    QQuickWebEngineProfile* m_display;
    QQuickWebEngineProfile* m_zoom;
};

} // namespace velmo
