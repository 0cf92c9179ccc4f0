import QtQuick

// Content made the first time it is shown and kept after: the bars, overlays
// and sheets a panel seldom shows cost its first frame nothing. `shown` is the
// content's visibility; lay out and anchor the loader as the content itself.
Loader {
    id: loader

    property bool shown: false

    visible: shown
    active: false

    Binding on active {
        value: true
        when: loader.shown
        restoreMode: Binding.RestoreNone
    }
}
