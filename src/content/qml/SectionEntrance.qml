import QtQuick

// One section of the analysis panel entering: it fades in and rises 20 points
// on a spring, 0.1 s after the section above it.
Item {
    id: entrance

    property int position: 0
    property bool appeared: false
    default property alias content: holder.data

    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        width: parent.width
        height: childrenRect.height
        opacity: entrance.appeared ? 1 : 0
        y: entrance.appeared ? 0 : 20

        Behavior on opacity {
            SequentialAnimation {
                PauseAnimation { duration: entrance.appeared ? entrance.position * 100 : 0 }
                SpringAnimation { spring: 4; damping: 0.8; epsilon: 0.01 }
            }
        }
        Behavior on y {
            SequentialAnimation {
                PauseAnimation { duration: entrance.appeared ? entrance.position * 100 : 0 }
                SpringAnimation { spring: 4; damping: 0.8; epsilon: 0.25 }
            }
        }
    }
}
