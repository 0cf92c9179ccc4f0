#pragma once
// The colours Qt's own controls draw with (combo boxes and their lists,
// buttons, text fields, menus, tool tips, the tray menu), taken from the
// current layout style so that no control shows Qt's light default on the
// dark panels.
#include "core/PanelLayout.h"

#include <QObject>
#include <QPalette>

class QWindow;

namespace velmo {

class Theme;

// Every role a control may draw with, opaque, for each colour group.
QPalette controlPalette(LayoutStyle style);

// Gives a Qt Quick window the palette, which its controls inherit, and each
// of its popups, which would not while closed. Other windows are left alone.
void applyControlPalette(QWindow* window, const QPalette& palette);

// Keeps every window of the process on the theme's control palette: each Qt
// Quick window as it is shown, every shown one when the style changes, and
// the application's own palette for widgets (the tray menu).
class ControlPaletteFollower : public QObject {
    Q_OBJECT
public:
    explicit ControlPaletteFollower(Theme& theme, QObject* parent = nullptr);
    ~ControlPaletteFollower() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyToAll();

    Theme& m_theme;
    QPalette m_palette;
};

} // namespace velmo
