#include "platform/linux/x11_key_tap.h"

#include "platform/clock.h"
#include "platform/key_positions.h"
#include "platform/key_poster.h"
#include "platform/linux/x11_support.h"
#include "platform/main_queue.h"
#include "platform/platform.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/record.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <QList>
#include <QSet>
#include <optional>
#include <utility>

namespace {

// Mac keyboards call the key at Print Screen's place F13.
constexpr int printX11KeyCode = 107;
constexpr int printMacKeyCode = 105;

int macKeyCode(int x11KeyCode)
{
    if (x11KeyCode == printX11KeyCode)
        return printMacKeyCode;
    const KeyPosition *position = KeyPositions::byX11KeyCode(x11KeyCode);
    return position ? position->macKeyCode : -1;
}

} // namespace

class X11KeyTap::Session
{
public:
    Session(const Clock &clock, KeyPoster &poster, TapChords chords, Handler handler)
        : m_clock(clock)
        , m_poster(poster)
        , m_chords(std::move(chords))
        , m_handler(std::move(handler))
    {
        if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0)
            m_wake[0] = m_wake[1] = -1;
    }
    ~Session()
    {
        for (const int fd : m_wake) {
            if (fd >= 0)
                ::close(fd);
        }
    }

    // Opens the connections and grabs the chords: false when that fails.
    bool open(const char *displayName);
    void run();
    void close();
    void wake() const
    {
        const char byte = 0;
        [[maybe_unused]] const ssize_t written = write(m_wake[1], &byte, 1);
    }
    std::atomic<bool> stopping = false;
    std::atomic<bool> watching = false;

private:
    static void recorded(XPointer self, XRecordInterceptData *data);
    void observe(int x11KeyCode, bool down);
    void handleGrabbed(const XKeyEvent &event);
    void inject(int x11KeyCode, quint32 modifiers);
    void handOnHeldKeys();
    quint32 heldModifiers() const;

    const Clock &m_clock;
    KeyPoster &m_poster;
    TapChords m_chords;
    Handler m_handler;
    Display *m_display = nullptr;
    Display *m_recordDisplay = nullptr;
    XRecordContext m_context = 0;
    int m_grabbedKey = 0;
    std::optional<quint32> m_pendingRewrite;
    // Keys typed while a kept press holds the keyboard, in order (X11 key code, down).
    bool m_keeping = false;
    QList<std::pair<int, bool>> m_heldKeys;
    unsigned int m_numLockMask = Mod2Mask;
    int m_wake[2] = {-1, -1};
};

bool X11KeyTap::Session::open(const char *displayName)
{
    m_display = XOpenDisplay(displayName);
    m_grabbedKey = KeyPositions::x11KeyCode(m_chords.keyCode);
    if (!m_display || m_grabbedKey == 0 || m_wake[0] < 0)
        return false;
    watchX11Errors(m_display);
    int unused = 0;
    if (!XTestQueryExtension(m_display, &unused, &unused, &unused, &unused))
        return false;
    m_numLockMask = numLockMask(m_display);
    const Window root = DefaultRootWindow(m_display);
    takeX11Error(m_display);
    for (const quint32 modifiers : m_chords.modifiers) {
        for (const unsigned int mask : grabMasks(modifiers, m_numLockMask))
            XGrabKey(m_display, m_grabbedKey, mask, root, False, GrabModeAsync, GrabModeSync);
    }
    XSync(m_display, False);
    if (takeX11Error(m_display) != 0)
        return false;

    // Observing the other keys is a bonus: without RECORD the paste chords still work.
    int major = 0;
    int minor = 0;
    if (!XRecordQueryVersion(m_display, &major, &minor))
        return true;
    XRecordRange *range = XRecordAllocRange();
    range->device_events.first = KeyPress;
    range->device_events.last = KeyRelease;
    XRecordClientSpec clients = XRecordAllClients;
    m_context = XRecordCreateContext(m_display, 0, &clients, 1, &range, 1);
    XFree(range);
    XSync(m_display, False);
    m_recordDisplay = m_context ? XOpenDisplay(displayName) : nullptr;
    if (m_recordDisplay) {
        watchX11Errors(m_recordDisplay);
        if (!XRecordEnableContextAsync(
                m_recordDisplay, m_context, recorded, reinterpret_cast<XPointer>(this))) {
            unwatchX11Errors(m_recordDisplay);
            XCloseDisplay(m_recordDisplay);
            m_recordDisplay = nullptr;
        }
    }
    return true;
}

void X11KeyTap::Session::run()
{
    while (!stopping) {
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == KeyPress || event.type == KeyRelease)
                handleGrabbed(event.xkey);
        }
        if (m_recordDisplay)
            XRecordProcessReplies(m_recordDisplay);
        pollfd fds[3] = {{ConnectionNumber(m_display), POLLIN, 0}, {m_wake[0], POLLIN, 0}, {-1, POLLIN, 0}};
        if (m_recordDisplay)
            fds[2].fd = ConnectionNumber(m_recordDisplay);
        if (XPending(m_display) == 0)
            poll(fds, 3, -1);
        char drain[16];
        while (read(m_wake[0], drain, sizeof drain) > 0) { }
    }
}

void X11KeyTap::Session::close()
{
    if (!m_display)
        return;
    if (m_context) {
        XRecordDisableContext(m_display, m_context);
        XRecordFreeContext(m_display, m_context);
    }
    const Window root = DefaultRootWindow(m_display);
    for (const quint32 modifiers : m_chords.modifiers) {
        for (const unsigned int mask : grabMasks(modifiers, m_numLockMask))
            XUngrabKey(m_display, m_grabbedKey, mask, root);
    }
    // A press held at this moment must not leave the keyboard frozen.
    XAllowEvents(m_display, AsyncKeyboard, CurrentTime);
    XSync(m_display, False);
    if (m_recordDisplay) {
        unwatchX11Errors(m_recordDisplay);
        XCloseDisplay(m_recordDisplay);
    }
    unwatchX11Errors(m_display);
    XCloseDisplay(m_display);
    m_display = nullptr;
}

void X11KeyTap::Session::recorded(XPointer self, XRecordInterceptData *data)
{
    auto *session = reinterpret_cast<Session *>(self);
    if (data->category == XRecordFromServer && data->data_len > 0) {
        const auto *bytes = reinterpret_cast<const unsigned char *>(data->data);
        const int type = bytes[0] & 0x7f;
        if (type == KeyPress || type == KeyRelease)
            session->observe(bytes[1], type == KeyPress);
    }
    XRecordFreeData(data);
}

void X11KeyTap::Session::observe(int x11KeyCode, bool down)
{
    // The grab reports the paste key itself.
    if (x11KeyCode == m_grabbedKey)
        return;
    const int key = macKeyCode(x11KeyCode);
    if (key < 0)
        return;
    m_handler({key, heldModifiers(), down, false});
}

quint32 X11KeyTap::Session::heldModifiers() const
{
    XkbStateRec state;
    if (XkbGetState(m_display, XkbUseCoreKbd, &state) != Success)
        return 0;
    return carbonModifierMask(state.mods);
}

void X11KeyTap::Session::handleGrabbed(const XKeyEvent &event)
{
    // While a kept press holds the keyboard, other keys come here too (RECORD reports them):
    // they are handed on to the target once the hold ends, so nothing typed meanwhile is lost.
    if (static_cast<int>(event.keycode) != m_grabbedKey) {
        if (m_keeping)
            m_heldKeys.append({static_cast<int>(event.keycode), event.type == KeyPress});
        return;
    }
    const bool down = event.type == KeyPress;
    const int key = macKeyCode(static_cast<int>(event.keycode));
    const bool own = m_poster.takeOwnInjection(key, down, m_clock.monotonic());
    const quint32 modifiers = carbonModifierMask(event.state);
    const TapDecision decision = m_handler({key, modifiers, down, own});
    if (!down) {
        // Only the release of a press we kept arrives here. A rewritten chord goes out now,
        // when the key is up again, so that its press is a fresh one and not a repeat.
        const std::optional<quint32> rewrite = std::exchange(m_pendingRewrite, std::nullopt);
        if (rewrite || m_keeping)
            XUngrabKeyboard(m_display, CurrentTime);
        if (rewrite)
            inject(static_cast<int>(event.keycode), *rewrite);
        handOnHeldKeys();
        XFlush(m_display);
        return;
    }
    if (!decision.drop && (!decision.modifiers || *decision.modifiers == modifiers)) {
        XAllowEvents(m_display, ReplayKeyboard, event.time);
        XFlush(m_display);
        return;
    }
    // The grab stays until the key is released, so the release comes here too.
    m_keeping = true;
    XAllowEvents(m_display, AsyncKeyboard, event.time);
    if (!decision.drop)
        m_pendingRewrite = decision.modifiers;
    XFlush(m_display);
}

void X11KeyTap::Session::handOnHeldKeys()
{
    m_keeping = false;
    const QList<std::pair<int, bool>> keys = std::exchange(m_heldKeys, {});
    if (keys.isEmpty())
        return;
    // The server kept track of the modifiers meanwhile; the other keys are typed again, each
    // release only after its press (a key let go of that went down before the hold is up
    // already).
    QSet<int> modifiers;
    for (const X11ModifierKeys &modifier : x11ModifierKeys(m_display))
        modifiers.unite(QSet<int>(modifier.keys.cbegin(), modifier.keys.cend()));
    QSet<int> pressed;
    for (const auto &[code, down] : keys) {
        if (modifiers.contains(code) || (!down && !pressed.contains(code)))
            continue;
        if (down)
            pressed.insert(code);
        else
            pressed.remove(code);
        XTestFakeKeyEvent(m_display, static_cast<unsigned int>(code), down ? True : False, CurrentTime);
    }
}

void X11KeyTap::Session::inject(int x11KeyCode, quint32 modifiers)
{
    // The chord goes out with exactly its modifiers: those held beyond it are let go around
    // the key and pressed again afterwards, those it needs and no longer held are pressed
    // for it, so the keyboard ends as the user holds it.
    const unsigned int wanted = x11ModifierMask(modifiers);
    QList<int> lifted;
    QList<int> added;
    for (const X11ModifierKeys &modifier : x11ModifierKeys(m_display)) {
        if (!(wanted & modifier.mask))
            lifted.append(modifier.held);
        else if (modifier.held.isEmpty() && !modifier.keys.isEmpty())
            added.append(modifier.keys.first());
    }
    const auto send = [this](int code, bool down) {
        XTestFakeKeyEvent(m_display, static_cast<unsigned int>(code), down ? True : False, CurrentTime);
    };
    for (const int code : lifted)
        send(code, false);
    for (const int code : added)
        send(code, true);
    m_poster.recordInjection(macKeyCode(x11KeyCode), true, m_clock.monotonic());
    send(x11KeyCode, true);
    send(x11KeyCode, false);
    for (const int code : added)
        send(code, false);
    for (const int code : lifted)
        send(code, true);
}

X11KeyTap::X11KeyTap(const Clock &clock, KeyPoster &poster)
    : m_clock(clock)
    , m_poster(poster)
{
}

X11KeyTap::~X11KeyTap()
{
    stop();
}

void X11KeyTap::start(const TapChords &chords, Handler handler, std::function<void()> failed)
{
    stop();
    Display *application = x11Display();
    if (!application) {
        platform().mainQueue->async(std::move(failed));
        return;
    }
    m_session = std::make_unique<Session>(m_clock, m_poster, chords, std::move(handler));
    // Both connections go to the server the application uses.
    const std::string displayName = DisplayString(application);
    Session *session = m_session.get();
    m_thread = std::thread([session, displayName, failed = std::move(failed)] {
        pthread_setname_np(pthread_self(), "Tavelko paste");
        if (session->open(displayName.c_str())) {
            session->watching = true;
            session->run();
        } else
            platform().mainQueue->async(failed);
        session->close();
    });
}

void X11KeyTap::stop()
{
    if (!m_session)
        return;
    m_session->stopping = true;
    m_session->wake();
    if (m_thread.joinable())
        m_thread.join();
    m_session.reset();
}

bool X11KeyTap::isWatching() const
{
    return m_session && m_session->watching;
}
