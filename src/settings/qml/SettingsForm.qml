import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A scrolling column of settings sections.
ScrollView {
    id: form

    default property alias sections: column.data

    contentWidth: availableWidth
    clip: true

    ColumnLayout {
        id: column
        width: form.availableWidth - 40
        x: 20
        spacing: 18

        Item { Layout.preferredHeight: 2 }
    }
}
