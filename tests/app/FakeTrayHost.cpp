#include "FakeTrayHost.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace velmo::test {

namespace {
// The tray's opcode message that asks for an icon window to be docked.
constexpr uint32_t kRequestDock = 0;
} // namespace

FakeTrayHost::FakeTrayHost()
{
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(m_connection))
        return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    m_selection = atom(("_NET_SYSTEM_TRAY_S" + std::to_string(screenNumber)).c_str());
    m_opcode = atom("_NET_SYSTEM_TRAY_OPCODE");
    m_window = xcb_generate_id(m_connection);
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, root, -1, -1, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_set_selection_owner(m_connection, m_window, m_selection, XCB_CURRENT_TIME);

    // Clients that wait for a tray learn of it from the manager message on the root window.
    xcb_client_message_event_t announce;
    std::memset(&announce, 0, sizeof announce);
    announce.response_type = XCB_CLIENT_MESSAGE;
    announce.format = 32;
    announce.window = root;
    announce.type = atom("MANAGER");
    announce.data.data32[0] = XCB_CURRENT_TIME;
    announce.data.data32[1] = m_selection;
    announce.data.data32[2] = m_window;
    xcb_send_event(m_connection, 0, root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, reinterpret_cast<const char*>(&announce));
    xcb_flush(m_connection);
}

FakeTrayHost::~FakeTrayHost()
{
    if (m_window != XCB_WINDOW_NONE)
        xcb_destroy_window(m_connection, m_window);
    xcb_disconnect(m_connection);
}

bool FakeTrayHost::isRunning() const
{
    if (m_window == XCB_WINDOW_NONE)
        return false;
    xcb_get_selection_owner_reply_t* reply =
        xcb_get_selection_owner_reply(m_connection, xcb_get_selection_owner(m_connection, m_selection), nullptr);
    const bool owned = reply && reply->owner == m_window;
    std::free(reply);
    return owned;
}

int FakeTrayHost::dockRequests()
{
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (message->type == m_opcode && message->data.data32[1] == kRequestDock)
                ++m_dockRequests;
        }
        std::free(event);
    }
    return m_dockRequests;
}

xcb_atom_t FakeTrayHost::atom(const char* name) const
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return value;
}

} // namespace velmo::test
