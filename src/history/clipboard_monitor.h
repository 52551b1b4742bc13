#pragma once

#include "history/png_normalizer.h"
#include "platform/timestamp.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <optional>

class HistoryStore;
class Pasteboard;
class PasteboardContents;
class RepeatingTimer;
struct RunningApplication;

// Looks at the pasteboard each time it announces a change (or, where it announces none, when a
// poll sees its change count move) and hands every new copy of another application to the
// history, unless a skip rule drops it. What the copying program offers is read without the
// main thread waiting for it. Every writer of the pasteboard calls markOwnWrite() right after
// writing, so our own writes are never recorded.
class ClipboardMonitor : public QObject
{
    Q_OBJECT
public:
    enum class ReadAccess { Allowed, Asks, Denied };

    static constexpr double pollInterval = 0.4;
    static constexpr double lowPowerPollInterval = 0.8;
    // A copy polled this soon after leaving an excluded application counts as made there.
    static constexpr double excludedAppGrace = 1.5;
    // A copied picture larger than this is not read: no larger one is kept anywhere.
    static constexpr qint64 maxPictureBytes = PngNormalizer::maxFileBytes;

    explicit ClipboardMonitor(HistoryStore &store, QObject *parent = nullptr);
    ~ClipboardMonitor() override;

    // Observes application switches and starts watching the pasteboard.
    void start();
    // Stops watching until the next start.
    void stop();
    // Looks at a new change, if any.
    void poll();

    qint64 lastChange = 0;
    // Takes the pasteboard's present contents as our own write, not a new copy.
    void markOwnWrite();
    // The application sets its monitor here, so that pasteboard writers outside the history
    // core can mark their writes without knowing the application.
    static void setRunning(ClipboardMonitor *monitor);
    // Marks the write on the running monitor; nothing without one.
    static void markOwnWriteOfRunning();

    const std::optional<QString> &previousApp() const { return m_previousApp; }
    const std::optional<QString> &currentApp() const { return m_currentApp; }
    bool isWatching() const { return m_watching; }
    // Whether the change count is polled, as it is where the pasteboard announces nothing.
    bool isPolling() const { return m_timer != nullptr; }

    static bool isPaused();
    static void setPaused(bool paused);
    static QStringList ignoredApps();
    static void setIgnoredApps(QStringList names);
    // Reading is never refused on Linux.
    static ReadAccess readAccess() { return ReadAccess::Allowed; }

    // True for no text, blank text, or one web address without white space.
    static bool isBlankOrBareLink(const std::optional<QString> &text);
    // The marker types, in order; a copy carrying any of them is never recorded.
    static const QStringList &skippedTypes();
    // Picture types, in order of preference.
    static const QStringList &pictureTypes();

    // What a copy is recorded as: decided from what the pasteboard offers, off the main thread.
    struct Capture
    {
        enum class Kind { Nothing, Files, Picture, Text };
        Kind kind = Kind::Nothing;
        QList<QUrl> files;
        QByteArray picture;
        QString text;
        // Nothing was recorded because the owner stopped answering while the picture was read.
        bool pictureDropped = false;
    };
    static Capture capture(const PasteboardContents &contents);

private:
    void applicationActivated(const std::optional<RunningApplication> &app);
    void captured(
        const Capture &capture, const std::optional<QString> &source, qint64 count, quint64 ownWrites);
    // Ends the look at one change and takes up any that came meanwhile.
    void finishReading();
    // Whether the copy carries a marker type.
    static bool isMarked(const QStringList &types);
    // Whether the application rules drop a copy made with `source` in front.
    bool excluded(const std::optional<QString> &source) const;

    HistoryStore &m_store;
    Pasteboard &m_pasteboard;
    std::unique_ptr<RepeatingTimer> m_timer;
    std::optional<QString> m_previousApp;
    std::optional<QString> m_currentApp;
    Timestamp m_switchedAt {-1e300};
    bool m_observing = false;
    bool m_announced = false;
    bool m_watching = false;
    bool m_reading = false;
    // Counts our own writes, so a read that started before one of them records nothing.
    quint64 m_ownWrites = 0;
};

namespace MonitorKeys {
inline const QString recordingPaused = QStringLiteral("recordingPaused");
inline const QString ignoredApps = QStringLiteral("ignoredApps");
} // namespace MonitorKeys
