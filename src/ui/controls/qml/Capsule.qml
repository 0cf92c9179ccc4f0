import QtQuick
import Velmo.Theme

// A pill: fully rounded ends, whatever its height.
Surface {
    fill: Theme.fill
    radius: height / 2
}
