import QtQuick
import Velmo.Theme

// Placeholder until the HTML preview's guarded web view is built: shows nothing.
Item {
    property string path
}
