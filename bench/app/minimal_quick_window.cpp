// The launch benchmark's baseline: the least a Qt Quick app does before its
// first window is mapped (one QML engine, one window with one rectangle).
#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(
        import QtQuick
        Window {
            width: 400; height: 600; visible: true
            Rectangle { anchors.fill: parent; color: "#202020" }
        })");
    return engine.rootObjects().isEmpty() ? 1 : app.exec();
}
