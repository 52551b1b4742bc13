#pragma once

#include "platform/timestamp.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class ClipboardMonitor;
class FolderWatch;
class HistoryStore;
class SerialQueue;
struct FolderEvent;

// Copies each new screenshot that the desktop's screenshot tool saves to the pasteboard a
// moment after it appears and records it in the history. Copying is on while a folder path
// is stored under "screenshotFolderPath".
class ScreenshotWatcher : public QObject
{
    Q_OBJECT
public:
    ScreenshotWatcher(HistoryStore &store, ClipboardMonitor &monitor, QObject *parent = nullptr);
    ~ScreenshotWatcher() override;

    // The folder the desktop saves screenshots into.
    static QString systemFolder();
    static bool isEnabled();
    // Whether a folder is watched and the desktop does not send screenshots to the clipboard.
    // Safe from any thread.
    static bool isWatchActive();

    // The folder being watched; absent when not watching.
    const std::optional<QString> &folder() const { return m_folder; }
    // Asks the user whether to copy screenshots, naming the folder and whether it is there yet;
    // onTurnOn runs on yes. The application shows its set-up card through this.
    using SetupPrompt
        = std::function<void(const QString &folderName, bool folderExists, std::function<void()> onTurnOn)>;
    void setSetupPrompt(SetupPrompt prompt) { m_setupPrompt = std::move(prompt); }

    // Resumes watching when copying is on, following a moved screenshot folder. The first
    // start also resumes after every wake.
    void start();
    // Turns copying on for the current screenshot folder; false when it cannot be listed or
    // watched, in which case nothing is stored.
    bool turnOn();
    // Stops watching and leaves the stored settings alone.
    void stop();
    void offerSetup();
    // Makes the screenshot folder when it is missing, then turns copying on; an alert says why
    // when it cannot.
    void turnOnFromCard();

    // The source application name of the entries it records.
    static inline const QString sourceName = QStringLiteral("Screenshot");
    static constexpr double copyDelay = 0.3;
    static constexpr double ageLimit = 15;

Q_SIGNALS:
    void changed();

private:
    static void setWatchActive(bool active);
    static SerialQueue &copyQueue();

    void watch(const QString &folder);
    void handle(const FolderEvent &event);
    static bool isNewScreenshotFolder(const QString &path);
    void follow(const QString &folder);
    void copy(const QString &path);
    void deliver(const QByteArray &png, qint64 changeCount, Timestamp date);

    HistoryStore &m_store;
    ClipboardMonitor &m_monitor;
    std::optional<QString> m_folder;
    std::unique_ptr<FolderWatch> m_source;
    QSet<QString> m_known;
    bool m_wakeObserverAdded = false;
    SetupPrompt m_setupPrompt;
};

namespace ScreenshotKeys {
inline const QString screenshotFolderPath = QStringLiteral("screenshotFolderPath");
inline const QString screenshotFolderBookmark = QStringLiteral("screenshotFolderBookmark");
} // namespace ScreenshotKeys
