#include "platform/linux/x11_selection_reader.h"

#include <QUrl>
#include <cstdlib>
#include <functional>
#include <poll.h>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

struct FreeEvent
{
    void operator()(void *p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeEvent>;

// Names of the text targets X clients offer beside (or instead of) a MIME type.
bool isTextTarget(const QByteArray &name)
{
    return name == "UTF8_STRING" || name == "STRING" || name == "TEXT" || name == "COMPOUND_TEXT"
        || name == "text/plain" || name == "text/plain;charset=utf-8";
}

// Targets that ask the owner to do something rather than name a form of the contents.
bool isProtocolTarget(const QByteArray &name)
{
    return name == "TARGETS" || name == "MULTIPLE" || name == "TIMESTAMP" || name == "SAVE_TARGETS"
        || name == "DELETE" || name == "INSERT_SELECTION" || name == "INSERT_PROPERTY";
}

// The next event `accept` takes, or null once the deadline passed or the connection broke.
xcb_generic_event_t *waitFor(xcb_connection_t *connection,
    const std::function<bool(const xcb_generic_event_t *)> &accept, Clock::time_point deadline)
{
    for (;;) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            if (accept(event))
                return event;
            std::free(event);
        }
        if (xcb_connection_has_error(connection))
            return nullptr;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return nullptr;
        pollfd socket {xcb_get_file_descriptor(connection), POLLIN, 0};
        ::poll(&socket, 1, int(left.count()) + 1);
    }
}

} // namespace

class X11SelectionReader::Contents : public PasteboardContents
{
public:
    explicit Contents(X11SelectionReader &reader)
        : m_reader(reader)
    {
    }

    QStringList types() const override
    {
        QStringList formats;
        bool hasText = false;
        for (const std::uint32_t target : targets()) {
            const QByteArray name = m_reader.atomName(target);
            if (name.isEmpty() || isProtocolTarget(name))
                continue;
            hasText = hasText || isTextTarget(name);
            if (name.contains('/') || !isTextTarget(name))
                formats.append(QString::fromUtf8(name));
        }
        return PasteboardType::typesForFormats(formats, hasText);
    }

    std::optional<QByteArray> data(const QString &type) const override
    {
        if (type != PasteboardType::string)
            return fetch(type.toUtf8());
        for (const char *utf8 : {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain"}) {
            if (offers(utf8))
                return fetch(utf8);
        }
        if (offers("STRING")) {
            if (const auto latin1 = fetch("STRING"))
                return QString::fromLatin1(*latin1).toUtf8();
        }
        return std::nullopt;
    }

    std::optional<QString> string() const override
    {
        const auto bytes = data(PasteboardType::string);
        return bytes ? std::optional(QString::fromUtf8(*bytes)) : std::nullopt;
    }

    QList<QUrl> fileURLs() const override
    {
        QList<QUrl> urls;
        const auto list = fetch(PasteboardType::fileURL.toUtf8());
        if (!list)
            return urls;
        for (const QByteArray &line : list->split('\n')) {
            const QByteArray entry = line.trimmed();
            if (entry.isEmpty() || entry.startsWith('#'))
                continue;
            const QUrl url = QUrl::fromEncoded(entry);
            if (url.isLocalFile())
                urls.append(url);
        }
        return urls;
    }

private:
    const QList<std::uint32_t> &targets() const
    {
        if (!m_targets) {
            m_targets.emplace();
            const auto answer = convert(m_reader.atom("TARGETS"));
            if (answer) {
                const qsizetype count = answer->size() / qsizetype(sizeof(std::uint32_t));
                const auto *atoms = reinterpret_cast<const std::uint32_t *>(answer->constData());
                for (qsizetype i = 0; i < count; ++i)
                    m_targets->append(atoms[i]);
            }
        }
        return *m_targets;
    }

    bool offers(const QByteArray &name) const { return targets().contains(m_reader.atom(name)); }

    std::optional<QByteArray> fetch(const QByteArray &name) const
    {
        if (!offers(name))
            return std::nullopt;
        return convert(m_reader.atom(name));
    }

    // Each target is asked for once; after a missed deadline the owner is asked nothing more.
    std::optional<QByteArray> convert(std::uint32_t target) const
    {
        if (const auto known = m_answers.constFind(target); known != m_answers.cend())
            return *known;
        std::optional<QByteArray> answer;
        if (!m_silent)
            answer = m_reader.convert(target, m_silent);
        m_answers.insert(target, answer);
        return answer;
    }

    X11SelectionReader &m_reader;
    mutable std::optional<QList<std::uint32_t>> m_targets;
    mutable QHash<std::uint32_t, std::optional<QByteArray>> m_answers;
    mutable bool m_silent = false;
};

X11SelectionReader::X11SelectionReader(QByteArray displayName)
    : m_displayName(std::move(displayName))
{
}

X11SelectionReader::~X11SelectionReader()
{
    disconnect();
}

const PasteboardContents &X11SelectionReader::contents()
{
    m_contents = std::make_unique<Contents>(*this);
    return *m_contents;
}

bool X11SelectionReader::connect()
{
    if (m_connection)
        return true;
    int screenNumber = 0;
    m_connection = xcb_connect(m_displayName.isEmpty() ? nullptr : m_displayName.constData(), &screenNumber);
    if (xcb_connection_has_error(m_connection)) {
        disconnect();
        return false;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber && screens.rem > 1; ++i)
        xcb_screen_next(&screens);
    const xcb_screen_t *screen = screens.data;
    m_window = xcb_generate_id(m_connection);
    // Values in the order of their mask bits.
    const std::uint32_t values[] = {1, XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, -10, -10, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK,
        values);
    // Atoms outlive a connection: the names looked up once serve the next connection too.
    m_clipboard = atom("CLIPBOARD");
    m_property = atom("TAVELKO_SELECTION");
    m_incr = atom("INCR");
    return m_connection != nullptr;
}

void X11SelectionReader::disconnect()
{
    if (m_connection)
        xcb_disconnect(m_connection);
    m_connection = nullptr;
    m_window = 0;
}

std::uint32_t X11SelectionReader::atom(const QByteArray &name)
{
    if (const auto known = m_atoms.constFind(name); known != m_atoms.cend())
        return *known;
    if (!connect())
        return XCB_ATOM_NONE;
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(m_connection,
        xcb_intern_atom(m_connection, 0, std::uint16_t(name.size()), name.constData()), nullptr));
    if (!reply)
        return XCB_ATOM_NONE;
    m_atoms.insert(name, reply->atom);
    m_names.insert(reply->atom, name);
    return reply->atom;
}

QByteArray X11SelectionReader::atomName(std::uint32_t atom)
{
    if (const auto known = m_names.constFind(atom); known != m_names.cend())
        return *known;
    if (atom == XCB_ATOM_NONE || !connect())
        return {};
    const Reply<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, atom), nullptr));
    if (!reply)
        return {};
    const QByteArray name(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
    m_names.insert(atom, name);
    m_atoms.insert(name, atom);
    return name;
}

std::optional<QByteArray> X11SelectionReader::convert(std::uint32_t target, bool &silent)
{
    if (target == XCB_ATOM_NONE || !connect())
        return std::nullopt;
    xcb_convert_selection(m_connection, m_window, m_clipboard, target, m_property, XCB_CURRENT_TIME);
    xcb_flush(m_connection);
    const std::uint32_t window = m_window;
    const Reply<xcb_generic_event_t> event(waitFor(
        m_connection,
        [window](const xcb_generic_event_t *e) {
            return (e->response_type & 0x7f) == XCB_SELECTION_NOTIFY
                && reinterpret_cast<const xcb_selection_notify_event_t *>(e)->requestor == window;
        },
        Clock::now() + answerDeadline));
    if (!event) {
        // A late answer must not be taken for the next one's: it goes to a window that is gone.
        silent = true;
        disconnect();
        return std::nullopt;
    }
    if (reinterpret_cast<const xcb_selection_notify_event_t *>(event.get())->property == XCB_ATOM_NONE)
        return std::nullopt;
    std::uint32_t type = XCB_ATOM_NONE;
    std::optional<QByteArray> answer = takeProperty(type);
    if (answer && type == m_incr)
        answer = receiveIncrementally(silent);
    return answer;
}

std::optional<QByteArray> X11SelectionReader::takeProperty(std::uint32_t &type)
{
    // Deleting the property as it is read is what asks an owner for the next part.
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection,
        xcb_get_property(m_connection, 1, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0,
            std::uint32_t(maxAnswerBytes / 4)),
        nullptr));
    if (!reply || reply->bytes_after > 0)
        return std::nullopt;
    type = reply->type;
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply.get())),
        xcb_get_property_value_length(reply.get()));
}

std::optional<QByteArray> X11SelectionReader::receiveIncrementally(bool &silent)
{
    const std::uint32_t window = m_window;
    const std::uint32_t property = m_property;
    QByteArray whole;
    for (;;) {
        const Reply<xcb_generic_event_t> event(waitFor(
            m_connection,
            [window, property](const xcb_generic_event_t *e) {
                if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                    return false;
                const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(e);
                return notify->window == window && notify->atom == property
                    && notify->state == XCB_PROPERTY_NEW_VALUE;
            },
            Clock::now() + answerDeadline));
        if (!event) {
            silent = true;
            disconnect();
            return std::nullopt;
        }
        std::uint32_t type = XCB_ATOM_NONE;
        const std::optional<QByteArray> part = takeProperty(type);
        if (!part)
            return std::nullopt;
        if (part->isEmpty())
            return whole;
        if (whole.size() + part->size() > maxAnswerBytes) {
            // Leaving ends the transfer: the owner's next part has nowhere to go.
            disconnect();
            return std::nullopt;
        }
        whole += *part;
    }
}
