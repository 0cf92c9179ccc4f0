import QtQuick
import Velmo.Theme

// The colour of a block or dot tone as the models name it.
QtObject {
    function color(tone) {
        switch (tone) {
        case "orange": return Theme.warning
        case "info": return Theme.info
        case "tertiary": return Theme.textTertiary
        default: return Theme.accent
        }
    }
}
