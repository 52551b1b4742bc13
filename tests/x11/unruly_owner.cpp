// A clipboard owner that answers the way no well-behaved program does, for the reader's tests.
// Usage:
//   unruly_owner trickle PART_BYTES INTERVAL_MS PARTS [ANNOUNCED [TARGET]]
//                                                      text in parts (INCR) of PART_BYTES,
//                                                      one every INTERVAL_MS, PARTS of them,
//                                                      announcing ANNOUNCED bytes (all of
//                                                      them unless given), offered as TARGET
//                                                      (UTF8_STRING unless given)
//   unruly_owner targets COUNT                         lists COUNT made-up formats after the
//                                                      text, and hands over "listed" as text
// Prints "ready" once it owns the clipboard and "part" as each part goes. A transfer under way
// goes on after another program took the clipboard, as it does with real owners; the process
// runs until ended.
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

xcb_atom_t intern(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

void say(const char *line)
{
    std::puts(line);
    std::fflush(stdout);
}

// One requestor receiving the text in parts.
struct Transfer
{
    xcb_window_t window = 0;
    xcb_atom_t property = 0;
    int sent = 0;
    bool waitingForDelete = false;
    Clock::time_point next;
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3)
        return 2;
    const std::string mode = argv[1];
    const bool trickle = mode == "trickle";
    const int partBytes = trickle ? std::atoi(argv[2]) : 0;
    const auto interval = std::chrono::milliseconds(trickle && argc > 3 ? std::atoi(argv[3]) : 0);
    const int parts = trickle && argc > 4 ? std::atoi(argv[4]) : 0;
    const std::uint32_t announced = trickle && argc > 5 ? std::uint32_t(std::strtoul(argv[5], nullptr, 10))
                                                        : std::uint32_t(partBytes) * std::uint32_t(parts);
    const char *offeredName = trickle && argc > 6 ? argv[6] : "UTF8_STRING";
    const long targetCount = trickle ? 0 : std::atol(argv[2]);

    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 1;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, 0, nullptr);
    const xcb_atom_t clipboard = intern(connection, "CLIPBOARD");
    const xcb_atom_t targets = intern(connection, "TARGETS");
    const xcb_atom_t utf8 = intern(connection, "UTF8_STRING");
    const xcb_atom_t incr = intern(connection, "INCR");
    const xcb_atom_t offered = intern(connection, offeredName);
    xcb_set_selection_owner(connection, window, clipboard, XCB_CURRENT_TIME);
    xcb_get_selection_owner_reply_t *owner
        = xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, clipboard), nullptr);
    const bool owns = owner && owner->owner == window;
    std::free(owner);
    if (!owns)
        return 1;
    say("ready");

    // Atoms past any the server has made: no name is known for them.
    std::vector<xcb_atom_t> listed {targets, offered};
    for (long i = 0; i < targetCount; ++i)
        listed.push_back(xcb_atom_t(0x10000000 + i));
    const std::vector<char> part(std::size_t(std::max(partBytes, 0)), 'x');
    std::vector<Transfer> transfers;

    for (;;) {
        xcb_flush(connection);
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            const int type = event->response_type & 0x7f;
            if (type == XCB_SELECTION_REQUEST) {
                const auto *request = reinterpret_cast<xcb_selection_request_event_t *>(event);
                xcb_selection_notify_event_t notify {};
                notify.response_type = XCB_SELECTION_NOTIFY;
                notify.time = request->time;
                notify.requestor = request->requestor;
                notify.selection = request->selection;
                notify.target = request->target;
                notify.property = request->property;
                if (request->target == targets) {
                    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor,
                        request->property, XCB_ATOM_ATOM, 32, std::uint32_t(listed.size()), listed.data());
                } else if (request->target == offered && trickle) {
                    // The size given is only a lower bound: the parts decide.
                    const std::uint32_t size = announced;
                    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                    xcb_change_window_attributes(connection, request->requestor, XCB_CW_EVENT_MASK, &mask);
                    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor,
                        request->property, incr, 32, 1, &size);
                    // A window id comes back once its window is gone: a transfer to the old one is over.
                    const xcb_window_t requestor = request->requestor;
                    transfers.erase(std::remove_if(transfers.begin(), transfers.end(),
                                        [requestor](const Transfer &t) { return t.window == requestor; }),
                        transfers.end());
                    transfers.push_back({request->requestor, request->property, 0, true, {}});
                } else if (request->target == utf8) {
                    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request->requestor,
                        request->property, utf8, 8, 6, "listed");
                } else {
                    notify.property = XCB_ATOM_NONE;
                }
                xcb_send_event(connection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                    reinterpret_cast<const char *>(&notify));
            } else if (type == XCB_PROPERTY_NOTIFY) {
                const auto *change = reinterpret_cast<xcb_property_notify_event_t *>(event);
                for (Transfer &transfer : transfers) {
                    if (transfer.window == change->window && transfer.property == change->atom
                        && change->state == XCB_PROPERTY_DELETE && transfer.waitingForDelete) {
                        transfer.waitingForDelete = false;
                        transfer.next = Clock::now() + interval;
                    }
                }
            }
            std::free(event);
        }
        // Each requestor gets its next part once it took the last one and the interval passed.
        int wait = 1000;
        const Clock::time_point now = Clock::now();
        for (Transfer &transfer : transfers) {
            if (transfer.waitingForDelete || transfer.sent > parts)
                continue;
            if (transfer.next > now) {
                wait = std::min(wait,
                    int(std::chrono::duration_cast<std::chrono::milliseconds>(transfer.next - now).count())
                        + 1);
                continue;
            }
            // The last part is the empty one that ends the transfer.
            const bool last = transfer.sent == parts;
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, transfer.window, transfer.property,
                offered, 8, last ? 0 : std::uint32_t(part.size()), part.data());
            ++transfer.sent;
            transfer.waitingForDelete = true;
            if (!last)
                say("part");
        }
        xcb_flush(connection);
        if (xcb_connection_has_error(connection))
            return 1;
        pollfd socket {xcb_get_file_descriptor(connection), POLLIN, 0};
        ::poll(&socket, 1, wait);
    }
}
