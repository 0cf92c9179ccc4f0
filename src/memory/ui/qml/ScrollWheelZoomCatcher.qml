import QtQuick

// Takes every wheel event over the graph for zooming; clicks and drags pass
// to the graph beneath. Reports the raw deltas; the panel turns them into a step.
Item {
    id: catcher

    signal wheelMoved(real pixelDeltaY, real angleDeltaY)

    WheelHandler {
        objectName: "wheel"
        target: null
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        onWheel: event => {
            catcher.wheelMoved(event.pixelDelta.y, event.angleDelta.y)
            event.accepted = true
        }
    }
}
