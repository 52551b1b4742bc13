#pragma once

#include "platform/key_tap.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class QObject;
class RepeatingTimer;

// The system-wide paste-chord tap: holds a paste pressed right after a screenshot chord
// until the screenshot is on the pasteboard, and turns a picture paste into Ctrl+V in a
// terminal that runs a command-line coding assistant. The key handler runs on the tap's
// thread; everything else on the main thread.
class TerminalPaste
{
public:
    // What the tap needs from the screenshot side and the overlays.
    struct Hooks
    {
        // A screenshot folder is watched and screenshots are copied to the pasteboard. Any thread.
        std::function<bool()> screenshotWatchActive;
        std::function<void()> showPasteWait;
        std::function<void()> hidePasteWait;
    };

    static constexpr double pendingLife = 7;
    static constexpr double pasteWaitLimit = 20;
    static constexpr double escapeWindow = 30;
    static constexpr double waitTick = 0.3;
    static constexpr double replayDelay = 1.5;
    static constexpr double pasteAfterScreenshotDelay = 0.12;
    static constexpr double pasteboardCheckInterval = 0.5;
    static constexpr double pasteboardCheckTolerance = 0.15;
    static constexpr double trustCheckInterval = 2;
    static constexpr double trustCheckTolerance = 0.5;
    static constexpr double trustRecheckDelay = 0.5;

    explicit TerminalPaste(Hooks hooks = {});
    ~TerminalPaste();
    TerminalPaste(const TerminalPaste &) = delete;
    TerminalPaste &operator=(const TerminalPaste &) = delete;

    // The one instance the application runs; tests replace it.
    static TerminalPaste &shared();
    static void resetShared();

    void setHooks(Hooks hooks);

    // Caches the front window and the pasteboard kind, follows the trust state and listens
    // for copied screenshots. Once per instance.
    void start();
    void stopTap();
    // From now on every event passes untouched and no tap starts again.
    void setTerminating();

    void checkTrust();
    // The trust may have changed: checked at once and once more a moment later.
    void accessibilityChanged();
    void refreshFrontApp();
    void refreshPaused();
    void refreshPasteboardKind();
    void screenshotCopied();

    // The verdict on one key event; the tap's thread.
    TapDecision handleKeyEvent(const TapEvent &event);
    bool screenshotPending();

    bool isTapRunning() const { return m_tapThread; }
    bool isPasteWaiting();

    // Key chords that start a screenshot the desktop saves to a file.
    static bool isScreenshotChord(int keyCode, quint32 modifiers);

private:
    struct FrontApp
    {
        qint32 pid = 0;
        bool isTerminal = false;
        bool isITerm2 = false;
    };

    void startTapThread();
    void beginPasteWait();
    void pasteWaitTick(int timer);
    void finishPasteWait(double started);
    void pasteAfterScreenshot();
    FrontApp frontApp();
    bool agentRunsUnderFront(const FrontApp &front) const;
    double now() const;

    Hooks m_hooks;
    bool m_started = false;

    // Main thread only.
    bool m_tapThread = false;
    int m_tapKeyCode = -1;
    qint64 m_lastChangeCount = -1;
    std::unique_ptr<RepeatingTimer> m_pasteboardTimer;
    std::unique_ptr<RepeatingTimer> m_trustTimer;
    std::map<int, std::unique_ptr<RepeatingTimer>> m_tickTimers;
    std::vector<int> m_finishedTicks;
    int m_nextTick = 0;
    std::optional<quint64> m_screenshotObserver;
    std::optional<quint64> m_settingsObserver;
    std::optional<quint64> m_layoutObserver;
    // Ends the activation observation with this instance.
    std::unique_ptr<QObject> m_activationContext;

    std::mutex m_lock;
    // Guarded by m_lock.
    bool m_terminating = false;
    FrontApp m_front;
    bool m_imageOnly = false;
    bool m_recordingPaused = false;
    std::optional<double> m_screenshotPendingSince;
    std::optional<double> m_pasteWaitingSince;
    bool m_swallowKeyUp = false;
};
