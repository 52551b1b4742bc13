/*
 * Turns the kernel's inotify records for one folder into FolderEvent calls on a handler. open
 * creates the descriptor and its watch and hands the descriptor to a new object, whose socket
 * notifier runs readEvents from the event loop when records are waiting. readEvents passes each
 * record through eventFor and gives the handler what comes out. Once the folder is gone the
 * descriptor is closed and nothing more is reported.
 */
#include "platform/linux/inotify_folder_watch.h"

#include <QFile>
#include <QPointer>
#include <QSocketNotifier>
#include <sys/inotify.h>
#include <unistd.h>

namespace {
// Complete files only: a file still being written shows up when it is closed.
constexpr uint32_t watchedEvents
    = IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr uint32_t folderGoneEvents = IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT | IN_IGNORED;

std::optional<FolderEvent> eventFor(const inotify_event &event)
{
    // Tested before the name, since these events concern the folder itself and can come without
    // one.
    if (event.mask & folderGoneEvents)
        return FolderEvent {FolderEvent::Kind::FolderGone, {}};
    if (event.len == 0)
        return std::nullopt;
    const QString name = QFile::decodeName(event.name);
    if (event.mask & (IN_CLOSE_WRITE | IN_MOVED_TO))
        return FolderEvent {FolderEvent::Kind::Appeared, name};
    if (event.mask & (IN_DELETE | IN_MOVED_FROM))
        return FolderEvent {FolderEvent::Kind::Disappeared, name};
    return std::nullopt;
}
} // namespace

std::unique_ptr<InotifyFolderWatch> InotifyFolderWatch::open(
    const QString &folder, FolderWatchFactory::Handler handler)
{
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return nullptr;
    if (inotify_add_watch(fd, QFile::encodeName(folder).constData(), watchedEvents) < 0) {
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<InotifyFolderWatch>(new InotifyFolderWatch(fd, folder, std::move(handler)));
}

InotifyFolderWatch::InotifyFolderWatch(int fd, QString path, FolderWatchFactory::Handler handler)
    : m_fd(fd)
    , m_path(std::move(path))
    , m_handler(std::move(handler))
    , m_notifier(new QSocketNotifier(fd, QSocketNotifier::Read, this))
{
    connect(m_notifier, &QSocketNotifier::activated, this, &InotifyFolderWatch::readEvents);
}

InotifyFolderWatch::~InotifyFolderWatch()
{
    end();
}

void InotifyFolderWatch::end()
{
    if (m_fd < 0)
        return;
    // The notifier stops first, so that the event loop never polls a closed descriptor number,
    // which the system may hand out again.
    m_notifier->setEnabled(false);
    ::close(m_fd);
    m_fd = -1;
}

void InotifyFolderWatch::readEvents()
{
    alignas(inotify_event) char buffer[16 * 1024];
    const QPointer<InotifyFolderWatch> alive(this);
    while (m_fd >= 0) {
        const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
        if (length <= 0)
            return;
        for (ssize_t offset = 0; offset < length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + offset);
            // A record is a 16-byte header plus len bytes of padded name, so a name padded to 16
            // bytes moves the offset by 32. Stepping here keeps the skipped records from being
            // read again.
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            const auto folderEvent = eventFor(*event);
            if (!folderEvent)
                continue;
            const bool gone = folderEvent->kind == FolderEvent::Kind::FolderGone;
            // Ended before the handler runs: if the handler destroys the watch, the destructor
            // finds m_fd at -1 and closes nothing twice.
            if (gone)
                end();
            // The handler may end the watch by destroying it, and its own copy with it.
            const auto handler = m_handler;
            handler(*folderEvent);
            if (!alive || gone)
                return;
        }
    }
}
