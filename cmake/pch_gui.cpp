// Anchors the GUI precompiled header.
