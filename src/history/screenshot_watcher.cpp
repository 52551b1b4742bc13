#include "history/screenshot_watcher.h"

#include "history/clipboard_monitor.h"
#include "history/history_store.h"
#include "history/png_normalizer.h"
#include "platform/alerts.h"
#include "platform/clock.h"
#include "platform/defaults.h"
#include "platform/file_times.h"
#include "platform/file_utils.h"
#include "platform/folder_watch.h"
#include "platform/main_queue.h"
#include "platform/notification_center.h"
#include "platform/pasteboard.h"
#include "platform/platform.h"
#include "platform/power_events.h"
#include "platform/screenshot_settings.h"
#include "platform/serial_queue.h"
#include "platform/system_settings.h"
#include "platform/workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <mutex>

namespace {

std::mutex screenshotWatchLock;
bool screenshotWatchActive = false;

bool isListable(const QString &folder)
{
    const QDir dir(folder);
    return dir.exists() && dir.isReadable();
}

// Empty when the folder cannot be listed.
QSet<QString> listNames(const QString &folder)
{
    if (!isListable(folder))
        return {};
    const QStringList names
        = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return QSet<QString>(names.begin(), names.end());
}

// Desktop tools on Linux mark no file as a screen capture, so the name has to tell.
bool isScreenshot(const QString &folder, const QString &name, Timestamp now)
{
    static const QSet<QString> extensions = {QStringLiteral("png"), QStringLiteral("jpg"),
        QStringLiteral("jpeg"), QStringLiteral("heic"), QStringLiteral("tiff")};
    if (name.startsWith(QLatin1Char('.')))
        return false;
    if (!extensions.contains(QFileInfo(name).suffix().toLower()))
        return false;
    if (!name.startsWith(QLatin1String("Screenshot")) && !name.startsWith(QLatin1String("Screen Shot")))
        return false;
    // A date that cannot be read does not disqualify the file: the read that follows decides.
    const auto created = FileTimes::creationDate(QDir(folder).filePath(name));
    return !created || now.since(*created) < ScreenshotWatcher::ageLimit;
}

} // namespace

ScreenshotWatcher::ScreenshotWatcher(HistoryStore &store, ClipboardMonitor &monitor, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_monitor(monitor)
{
}

ScreenshotWatcher::~ScreenshotWatcher()
{
    stop();
}

QString ScreenshotWatcher::systemFolder()
{
    const QString home = QDir::homePath();
    const QString fallback = QDir(home).filePath(QStringLiteral("Desktop"));
    const auto location = platform().screenshotSettings->location();
    if (!location || location->isEmpty())
        return fallback;
    QString path = *location;
    if (path.startsWith(QLatin1Char('~')))
        path = home + path.mid(1);
    // Kept when missing: the desktop saves there, and the guide offers to make it.
    return QDir::cleanPath(path);
}

bool ScreenshotWatcher::isEnabled()
{
    const Defaults &defaults = *platform().defaults;
    return defaults.dataValue(ScreenshotKeys::screenshotFolderBookmark).has_value()
        || defaults.stringValue(ScreenshotKeys::screenshotFolderPath).has_value();
}

bool ScreenshotWatcher::isWatchActive()
{
    const std::lock_guard lock(screenshotWatchLock);
    return screenshotWatchActive;
}

void ScreenshotWatcher::setWatchActive(bool active)
{
    const bool toClipboard = platform().screenshotSettings->target() == QStringLiteral("clipboard");
    const std::lock_guard lock(screenshotWatchLock);
    screenshotWatchActive = active && !toClipboard;
}

SerialQueue &ScreenshotWatcher::copyQueue()
{
    return platform().dispatcher->serialQueue(QStringLiteral("com.quorint.tavelko.screenshots"));
}

void ScreenshotWatcher::start()
{
    Defaults &defaults = *platform().defaults;
    const auto stored = defaults.stringValue(ScreenshotKeys::screenshotFolderPath);
    if (!stored)
        return;
    const QString current = systemFolder();
    if (current != *stored && isListable(current)) {
        defaults.setString(ScreenshotKeys::screenshotFolderPath, current);
        watch(current);
    } else {
        watch(*stored);
    }
    // Installed by the first start only, so copying turned on later in this run waits for
    // the next launch to follow the folder across sleep.
    if (m_wakeObserverAdded || !platform().power)
        return;
    m_wakeObserverAdded = true;
    connect(platform().power, &PowerEvents::didWake, this, [this] {
        if (isEnabled())
            start();
    });
}

bool ScreenshotWatcher::turnOn()
{
    const QString folder = systemFolder();
    if (!isListable(folder))
        return false;
    watch(folder);
    if (!m_source)
        return false;
    // Stored only once the folder is watched: the user is told of a failure, so copying must
    // not turn itself on at the next launch.
    platform().defaults->setString(ScreenshotKeys::screenshotFolderPath, folder);
    return true;
}

void ScreenshotWatcher::watch(const QString &folder)
{
    stop();
    m_source = platform().folderWatches->watch(folder, [this](const FolderEvent &event) { handle(event); });
    if (!m_source)
        return;
    m_folder = folder;
    Q_EMIT changed();
    setWatchActive(true);
    m_known = listNames(folder);
}

void ScreenshotWatcher::stop()
{
    setWatchActive(false);
    m_source.reset();
    if (m_folder) {
        m_folder.reset();
        Q_EMIT changed();
    }
}

void ScreenshotWatcher::handle(const FolderEvent &event)
{
    switch (event.kind) {
    case FolderEvent::Kind::FolderGone:
        // The path stays stored, so the next start looks for the screenshot folder again.
        stop();
        return;
    case FolderEvent::Kind::Disappeared:
        m_known.remove(event.name);
        return;
    case FolderEvent::Kind::Appeared:
        break;
    }
    if (m_folder && isNewScreenshotFolder(QDir(*m_folder).filePath(event.name))) {
        // Not from inside the watch's own callback: following it ends that watch.
        const QPointer<ScreenshotWatcher> self(this);
        const QString folder = QDir(*m_folder).filePath(event.name);
        platform().mainQueue->async([self, folder] {
            if (self)
                self->follow(folder);
        });
        return;
    }
    // Names seen before are files rewritten in place, not new screenshots.
    if (!m_folder || m_known.contains(event.name))
        return;
    m_known.insert(event.name);
    if (!isScreenshot(*m_folder, event.name, platform().clock->now()))
        return;
    const QString path = QDir(*m_folder).filePath(event.name);
    const QPointer<ScreenshotWatcher> self(this);
    platform().mainQueue->asyncAfter(copyDelay, [self, path] {
        if (self)
            self->copy(path);
    });
}

// The desktop's screenshot folder made inside the folder watched (GNOME makes
// Pictures/Screenshots at its first screenshot) is watched from then on.
bool ScreenshotWatcher::isNewScreenshotFolder(const QString &path)
{
    return path == systemFolder() && isListable(path);
}

void ScreenshotWatcher::follow(const QString &folder)
{
    if (!m_folder || !isNewScreenshotFolder(folder))
        return;
    watch(folder);
    if (m_source)
        platform().defaults->setString(ScreenshotKeys::screenshotFolderPath, folder);
}

void ScreenshotWatcher::copy(const QString &path)
{
    if (ClipboardMonitor::isPaused())
        return;
    const qint64 changeCount = platform().pasteboard->changeCount();
    const Timestamp date = platform().clock->now();
    const QPointer<ScreenshotWatcher> self(this);
    copyQueue().async([self, path, changeCount, date] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QByteArray png = normalizedPNGData(file.readAll());
        if (png.isEmpty())
            return;
        platform().mainQueue->async([self, png, changeCount, date] {
            if (self)
                self->deliver(png, changeCount, date);
        });
    });
}

void ScreenshotWatcher::deliver(const QByteArray &png, qint64 changeCount, Timestamp date)
{
    if (!m_folder || ClipboardMonitor::isPaused())
        return;
    Pasteboard &pasteboard = *platform().pasteboard;
    // Whatever was copied meanwhile stays on the pasteboard.
    if (pasteboard.changeCount() != changeCount) {
        m_store.addPNG(png, sourceName, date);
        return;
    }
    pasteboard.clearContents();
    HistoryStore::writePicture(png);
    m_monitor.markOwnWrite();
    m_store.addPNG(png, sourceName, date);
    platform().notifications->post(Notifications::screenshotCopied);
}

void ScreenshotWatcher::offerSetup()
{
    if (!m_setupPrompt)
        return;
    const QPointer<ScreenshotWatcher> self(this);
    const QString folder = systemFolder();
    m_setupPrompt(QFileInfo(folder).fileName(), QFileInfo(folder).isDir(), [self] {
        if (self)
            self->turnOnFromCard();
    });
}

void ScreenshotWatcher::turnOnFromCard()
{
    const QString folder = systemFolder();
    if (!QFileInfo(folder).isDir()) {
        if (const auto error = FileUtils::makeFolder(folder)) {
            const AlertRequest alert {
                QStringLiteral("Tavelko couldn't create your %1 folder").arg(QFileInfo(folder).fileName()),
                *error, {QStringLiteral("OK")}};
            platform().workspace->activate();
            platform().alerts->runModal(alert);
            return;
        }
    }
    if (turnOn())
        return;
    // Nothing grants access to a folder on Linux: it is missing or its permissions keep us out.
    const AlertRequest alert {
        QStringLiteral("Tavelko can't see your %1 folder").arg(QFileInfo(systemFolder()).fileName()),
        QStringLiteral("Check that the folder exists and that you can open it, then choose Copy Screenshots "
                       "Automatically again."),
        {QStringLiteral("OK")}};
    platform().workspace->activate();
    platform().alerts->runModal(alert);
}
