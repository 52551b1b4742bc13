#include "platform/linux/x11_selection_reader.h"

#include <QUrl>
#include <QtEndian>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>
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

// The next event `accept` takes, or null once `end` passed, `abandoned` holds or the connection
// broke. `wake` wakes the wait to look at `abandoned` again.
xcb_generic_event_t *waitFor(xcb_connection_t *connection, int wake, const std::function<bool()> &abandoned,
    const std::function<bool(const xcb_generic_event_t *)> &accept, Clock::time_point end)
{
    for (;;) {
        if (abandoned())
            return nullptr;
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            if (accept(event))
                return event;
            std::free(event);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (xcb_connection_has_error(connection) || left.count() <= 0)
            return nullptr;
        pollfd sockets[] = {{xcb_get_file_descriptor(connection), POLLIN, 0}, {wake, POLLIN, 0}};
        // Woken at least each owner check interval, so that a new owner is seen.
        const auto wait = std::min<qint64>(left.count() + 1, X11SelectionReader::ownerCheckInterval.count());
        ::poll(sockets, wake >= 0 ? 2 : 1, int(wait));
        if (sockets[1].revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t taken = ::read(wake, &count, sizeof count);
        }
    }
}

} // namespace

class X11SelectionReader::Contents : public PasteboardContents
{
public:
    Contents(X11SelectionReader &reader, const Read &read)
        : m_reader(reader)
        , m_read(read)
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

    using PasteboardContents::data;
    std::optional<QByteArray> data(const QString &type, qint64 maxBytes) const override
    {
        if (type != PasteboardType::string)
            return fetch(type.toUtf8(), maxBytes);
        for (const char *utf8 : {"text/plain;charset=utf-8", "UTF8_STRING", "text/plain"}) {
            if (offers(utf8))
                return fetch(utf8, maxBytes);
        }
        if (offers("STRING")) {
            if (const auto latin1 = fetch("STRING", maxBytes))
                return bounded(QString::fromLatin1(*latin1).toUtf8(), maxBytes);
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
        const auto list = fetch(PasteboardType::fileURL.toUtf8(), maxAnswerBytes);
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

    bool isCutShort() const override { return m_read.cutShort; }

    qint64 heldBytes() const
    {
        qint64 bytes = 0;
        for (const Answer &answer : m_answers)
            bytes += answer.bytes ? answer.bytes->capacity() : 0;
        return bytes;
    }

private:
    struct Answer
    {
        std::optional<QByteArray> bytes;
        qint64 maxBytes = 0;
        bool refusedForSize = false;
    };

    const QList<std::uint32_t> &targets() const
    {
        if (!m_targets) {
            m_targets.emplace();
            // Past the first few hundred, a list of formats is no copy's but an attack's.
            const auto answer = convert(m_reader.atom("TARGETS"), qint64(maxTargets) * 4);
            if (answer) {
                const qsizetype count
                    = std::min(answer->size() / qsizetype(sizeof(std::uint32_t)), qsizetype(maxTargets));
                const auto *atoms = reinterpret_cast<const std::uint32_t *>(answer->constData());
                for (qsizetype i = 0; i < count; ++i)
                    m_targets->append(atoms[i]);
                m_reader.lookUpNames(*m_targets);
            }
        }
        return *m_targets;
    }

    bool offers(const QByteArray &name) const { return targets().contains(m_reader.atom(name)); }

    std::optional<QByteArray> fetch(const QByteArray &name, qint64 maxBytes) const
    {
        if (!offers(name))
            return std::nullopt;
        return convert(m_reader.atom(name), maxBytes);
    }

    // Each target is asked for once, unless a larger bound wants more of an answer that was cut;
    // once the read is cut short the owner is asked nothing more.
    std::optional<QByteArray> convert(std::uint32_t target, qint64 maxBytes) const
    {
        if (const auto known = m_answers.constFind(target); known != m_answers.cend()) {
            const bool whole
                = !known->refusedForSize && (!known->bytes || known->bytes->size() <= known->maxBytes);
            if (whole || maxBytes <= known->maxBytes)
                return known->bytes ? std::optional(bounded(*known->bytes, maxBytes)) : std::nullopt;
        }
        const std::optional<QByteArray> answer = m_reader.convert(target, maxBytes, m_read);
        m_answers.insert(target, {answer, maxBytes, m_read.refusedForSize});
        return answer;
    }

    X11SelectionReader &m_reader;
    mutable Read m_read;
    mutable std::optional<QList<std::uint32_t>> m_targets;
    mutable QHash<std::uint32_t, Answer> m_answers;
};

X11SelectionReader::X11SelectionReader(QByteArray displayName, std::chrono::milliseconds readDeadline)
    : m_displayName(std::move(displayName))
    , m_readDeadline(readDeadline)
    , m_wake(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
}

X11SelectionReader::~X11SelectionReader()
{
    disconnect();
    if (m_wake >= 0)
        close(m_wake);
}

const PasteboardContents &X11SelectionReader::contents()
{
    Read read;
    read.start = Clock::now();
    read.end = read.start + m_readDeadline;
    read.changes = m_changes.load();
    m_contents = std::make_unique<Contents>(*this, read);
    return *m_contents;
}

void X11SelectionReader::abandonRead()
{
    ++m_changes;
    if (m_wake >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(m_wake, &one, sizeof one);
    }
}

void X11SelectionReader::endRead()
{
    m_contents.reset();
}

qint64 X11SelectionReader::heldBytes() const
{
    return m_contents ? m_contents->heldBytes() : 0;
}

std::uint32_t X11SelectionReader::selectionOwner()
{
    const Reply<xcb_get_selection_owner_reply_t> reply(xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, m_clipboard), nullptr));
    return reply ? reply->owner : std::uint32_t(XCB_WINDOW_NONE);
}

bool X11SelectionReader::ownerChanged(Read &read)
{
    const Clock::time_point now = Clock::now();
    if (!m_connection || now - read.ownerCheckedAt < ownerCheckInterval)
        return false;
    read.ownerCheckedAt = now;
    return selectionOwner() != read.owner;
}

Clock::time_point X11SelectionReader::dueBy(const Read &read) const
{
    // An owner still sending at the least rate may take as long as its bytes need.
    const auto stretched = read.start + std::chrono::milliseconds(read.received * 1000 / leastReadRate);
    return std::min(Clock::now() + answerDeadline, std::max(read.end, stretched));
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
    if (m_unnamed.contains(atom))
        return {};
    lookUpNames({atom});
    return m_names.value(atom);
}

void X11SelectionReader::lookUpNames(const QList<std::uint32_t> &atoms)
{
    if (!connect())
        return;
    // All asked before any answer is awaited: one round trip for the whole list.
    std::vector<std::pair<std::uint32_t, xcb_get_atom_name_cookie_t>> asked;
    QSet<std::uint32_t> seen;
    for (const std::uint32_t atom : atoms) {
        if (atom == XCB_ATOM_NONE || m_names.contains(atom) || m_unnamed.contains(atom)
            || seen.contains(atom))
            continue;
        seen.insert(atom);
        asked.emplace_back(atom, xcb_get_atom_name(m_connection, atom));
    }
    // Made-up atoms cost little to remember, but not without end.
    if (m_unnamed.size() > 65536)
        m_unnamed.clear();
    for (const auto &[atom, cookie] : asked) {
        xcb_generic_error_t *error = nullptr;
        const Reply<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(m_connection, cookie, &error));
        const bool refused = error != nullptr;
        std::free(error);
        if (!reply) {
            // A broken connection says nothing about the atom.
            if (refused)
                m_unnamed.insert(atom);
            continue;
        }
        const QByteArray name(
            xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
        m_names.insert(atom, name);
        m_atoms.insert(name, atom);
    }
}

void X11SelectionReader::cutShort(Read &read)
{
    read.cutShort = true;
    // A late answer must not be taken for the next one's: it goes to a window that is gone.
    disconnect();
}

std::optional<QByteArray> X11SelectionReader::convert(std::uint32_t target, qint64 maxBytes, Read &read)
{
    read.refusedForSize = false;
    if (read.cutShort || target == XCB_ATOM_NONE || !connect())
        return std::nullopt;
    const qint64 bound = std::min(maxBytes, read.bytesLeft);
    if (read.ownerCheckedAt == Clock::time_point()) {
        read.owner = selectionOwner();
        read.ownerCheckedAt = Clock::now();
    }
    xcb_convert_selection(m_connection, m_window, m_clipboard, target, m_property, XCB_CURRENT_TIME);
    xcb_flush(m_connection);
    const std::uint32_t window = m_window;
    const Reply<xcb_generic_event_t> event(waitFor(
        m_connection, m_wake, [this, &read] { return abandoned(read) || ownerChanged(read); },
        [window](const xcb_generic_event_t *e) {
            return (e->response_type & 0x7f) == XCB_SELECTION_NOTIFY
                && reinterpret_cast<const xcb_selection_notify_event_t *>(e)->requestor == window;
        },
        dueBy(read)));
    if (!event) {
        cutShort(read);
        return std::nullopt;
    }
    if (reinterpret_cast<const xcb_selection_notify_event_t *>(event.get())->property == XCB_ATOM_NONE)
        return std::nullopt;
    std::uint32_t type = XCB_ATOM_NONE;
    std::optional<QByteArray> answer = takeProperty(type, bound);
    if (answer && type == m_incr) {
        // The owner announces at least how much it will send, in this machine's order.
        const qint64 announced = answer->size() >= 4 ? qFromUnaligned<quint32>(answer->constData()) : 0;
        answer = receiveIncrementally(bound, announced, read);
    }
    if (read.refusedForSize && bound < maxBytes) {
        cutShort(read);
        return std::nullopt;
    }
    if (!answer)
        return std::nullopt;
    if (answer->size() > bound && bound < maxBytes) {
        // Not the caller's bound but the read's: the read is over.
        cutShort(read);
        return std::nullopt;
    }
    read.bytesLeft = std::max<qint64>(0, read.bytesLeft - answer->size());
    return answer;
}

std::optional<QByteArray> X11SelectionReader::takeProperty(std::uint32_t &type, qint64 maxBytes)
{
    // Deleting the property as it is read is what asks an owner for the next part.
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(m_connection,
        xcb_get_property(m_connection, 1, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0,
            std::uint32_t((maxBytes + 4) / 4)),
        nullptr));
    if (!reply)
        return std::nullopt;
    type = reply->type;
    // The server deletes only a property read to its end; the rest of a longer one is not wanted.
    if (reply->bytes_after > 0)
        xcb_delete_property(m_connection, m_window, m_property);
    const QByteArray value(static_cast<const char *>(xcb_get_property_value(reply.get())),
        xcb_get_property_value_length(reply.get()));
    return PasteboardContents::bounded(value, maxBytes);
}

std::optional<QByteArray> X11SelectionReader::receiveIncrementally(
    qint64 maxBytes, qint64 announced, Read &read)
{
    if (announced > maxBytes) {
        // Leaving ends the transfer: the owner's first part has nowhere to go.
        read.refusedForSize = true;
        disconnect();
        return std::nullopt;
    }
    const std::uint32_t window = m_window;
    const std::uint32_t property = m_property;
    QByteArray whole;
    // Reserved for what is announced, and grown at most once, to the bound: a buffer grown as
    // the parts arrive holds its old and new self at once.
    whole.reserve(qsizetype(announced > 0 ? announced : maxBytes + 1));
    for (;;) {
        const Reply<xcb_generic_event_t> event(waitFor(
            m_connection, m_wake, [this, &read] { return abandoned(read) || ownerChanged(read); },
            [window, property](const xcb_generic_event_t *e) {
                if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
                    return false;
                const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(e);
                return notify->window == window && notify->atom == property
                    && notify->state == XCB_PROPERTY_NEW_VALUE;
            },
            dueBy(read)));
        if (!event) {
            cutShort(read);
            return std::nullopt;
        }
        std::uint32_t type = XCB_ATOM_NONE;
        const std::optional<QByteArray> part = takeProperty(type, maxBytes - whole.size());
        if (!part)
            return std::nullopt;
        if (part->isEmpty())
            return whole;
        // A part is taken only up to a byte past the bound.
        if (whole.size() + part->size() > whole.capacity())
            whole.reserve(qsizetype(maxBytes + 1));
        whole += *part;
        read.received += part->size();
        if (whole.size() > maxBytes) {
            // Leaving ends the transfer: the owner's next part has nowhere to go.
            disconnect();
            return whole;
        }
    }
}
