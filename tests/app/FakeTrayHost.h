#pragma once
// A system tray host as a desktop panel runs one: it owns the screen's tray
// selection, so applications on the display find a tray and ask it to dock
// their icons. It embeds nothing; it only counts the dock requests.
#include <xcb/xcb.h>

namespace velmo::test {

class FakeTrayHost {
public:
    // Takes the tray of $DISPLAY's default screen and announces it.
    FakeTrayHost();
    // The tray ends with its window.
    ~FakeTrayHost();
    FakeTrayHost(const FakeTrayHost&) = delete;
    FakeTrayHost& operator=(const FakeTrayHost&) = delete;

    // Whether it holds the tray selection.
    bool isRunning() const;
    // The requests to dock an icon window it was sent so far.
    int dockRequests();

private:
    xcb_atom_t atom(const char* name) const;

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = XCB_WINDOW_NONE;
    xcb_atom_t m_selection = XCB_ATOM_NONE;
    xcb_atom_t m_opcode = XCB_ATOM_NONE;
    int m_dockRequests = 0;
};

} // namespace velmo::test
