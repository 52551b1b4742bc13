/*
 * Decides on the tap's thread what happens to each paste key event, using state that main-thread
 * refreshes have cached under m_lock. A screenshot chord marks a shot as pending, and a paste
 * pressed meanwhile is swallowed and starts a wait. The wait ends in one of three ways:
 * screenshotCopied posts the paste soon after the picture arrives, a tick replays it once the shot
 * is no longer pending, or the time limit drops it. m_pasteWaitingSince ties these paths together:
 * whichever clears it first takes the paste, and the others find nothing to do.
 */
#include "history-panel/terminal_paste.h"

#include "history/clipboard_monitor.h"
#include "history/screenshot_watcher.h"
#include "ui/overlays.h"

#include "history-panel/agent_detection.h"
#include "history-panel/paste_keystroke.h"
#include "history-panel/terminal_applications.h"
#include "history/paste_key_code.h"
#include "platform/accessibility_trust.h"
#include "platform/clock.h"
#include "platform/key_positions.h"
#include "platform/key_poster.h"
#include "platform/main_queue.h"
#include "platform/notification_center.h"
#include "platform/pasteboard.h"
#include "platform/platform.h"
#include "platform/window_focus.h"
#include "platform/workspace.h"

#include <QObject>
#include <QPointer>

namespace {

constexpr int printKeyCode = 105; // the key Mac keyboards call F13 is Print Screen on PC keyboards
constexpr int sKeyCode = 1;
constexpr int rightControlKeyCode = 62;
const QString iTerm2Identifier = QStringLiteral("com.googlecode.iterm2");

// Holds the pointer rather than the object, so that resetShared can destroy the instance and a
// later shared() can build a fresh one.
std::unique_ptr<TerminalPaste> &instance()
{
    static std::unique_ptr<TerminalPaste> shared;
    return shared;
}

bool isControlKey(int keyCode)
{
    return keyCode == MacKeyCode::Control || keyCode == rightControlKeyCode;
}

} // namespace

TerminalPaste::TerminalPaste(Hooks hooks)
{
    setHooks(std::move(hooks));
}

TerminalPaste::~TerminalPaste()
{
    // The tap's callbacks and the observers capture this, so both are detached before the members
    // go away.
    stopTap();
    if (platform().notifications) {
        for (const std::optional<quint64> &observer :
            {m_screenshotObserver, m_settingsObserver, m_layoutObserver}) {
            if (observer)
                platform().notifications->removeObserver(*observer);
        }
    }
}

TerminalPaste &TerminalPaste::shared()
{
    auto &shared = instance();
    if (!shared)
        shared = std::make_unique<TerminalPaste>(
            Hooks {&ScreenshotWatcher::isWatchActive, &showPasteWait, &hidePasteWait});
    return *shared;
}

void TerminalPaste::resetShared()
{
    instance().reset();
}

void TerminalPaste::setHooks(Hooks hooks)
{
    if (!hooks.screenshotWatchActive)
        hooks.screenshotWatchActive = [] { return false; };
    if (!hooks.showPasteWait)
        hooks.showPasteWait = [] {};
    if (!hooks.hidePasteWait)
        hooks.hidePasteWait = [] {};
    m_hooks = std::move(hooks);
}

bool TerminalPaste::isScreenshotChord(int keyCode, quint32 modifiers)
{
    // Ctrl with these sends the shot to the clipboard only: no file appears to copy.
    if (modifiers & CarbonModifier::controlKey)
        return false;
    if (keyCode == printKeyCode)
        return true;
    // Both modifiers must be held, but further ones do not matter, apart from Ctrl, which was
    // turned away above.
    const quint32 superShift = CarbonModifier::cmdKey | CarbonModifier::shiftKey;
    return keyCode == sKeyCode && (modifiers & superShift) == superShift;
}

double TerminalPaste::now() const
{
    return platform().clock->monotonic();
}

void TerminalPaste::start()
{
    // A second run would register the observers again and lose the identifiers needed to remove
    // the first ones.
    if (m_started)
        return;
    m_started = true;
    refreshFrontApp();
    // A paste right after switching windows must be judged against the new one, and one
    // right after pausing against the pause: both are read as soon as they change, which also
    // spares the idle application a look at the X server every half second.
    m_activationContext = std::make_unique<QObject>();
    platform().workspace->observeActivation(
        m_activationContext.get(), [this](const std::optional<RunningApplication> &) { refreshFrontApp(); });
    m_settingsObserver = platform().notifications->addObserver(
        Notifications::monitorSettingsChanged, [this] { refreshPaused(); });
    // The key handler only reads what these checks cached. Where the pasteboard announces
    // its changes, and where the trust cannot change, nothing is polled. Our own writes (a
    // screenshot, a pick from the history, a canvas copy) change what a paste brings as much
    // as anyone's.
    Pasteboard &pasteboard = *platform().pasteboard;
    if (!pasteboard.observeChanges(
            m_activationContext.get(), [this] { refreshPasteboardKind(); }, Pasteboard::Changes::All))
        m_pasteboardTimer = platform().mainQueue->scheduleRepeating(
            pasteboardCheckInterval, pasteboardCheckTolerance, [this] { refreshPasteboardKind(); });
    // Observers and timers report only later changes, so the present state is read once here.
    refreshPasteboardKind();
    // Where trust is fixed, only a new keyboard layout calls for another check. Otherwise the
    // repeating check covers both, since checkTrust also compares the paste key.
    if (platform().accessibility && !platform().accessibility->canChange())
        m_layoutObserver = platform().notifications->addObserver(
            Notifications::keyboardLayoutChanged, [this] { checkTrust(); });
    else
        m_trustTimer = platform().mainQueue->scheduleRepeating(
            trustCheckInterval, trustCheckTolerance, [this] { checkTrust(); });
    checkTrust();
    m_screenshotObserver = platform().notifications->addObserver(
        Notifications::screenshotCopied, [this] { screenshotCopied(); });
}

void TerminalPaste::setTerminating()
{
    const std::lock_guard guard(m_lock);
    m_terminating = true;
}

void TerminalPaste::checkTrust()
{
    {
        const std::lock_guard guard(m_lock);
        if (m_terminating)
            return;
    }
    const bool trusted = platform().accessibility && platform().accessibility->isTrusted();
    // A new layout moves the paste key: the grab follows it.
    if (trusted && m_tapThread && m_tapKeyCode != pasteKeyCode())
        stopTap();
    if (trusted && !m_tapThread)
        startTapThread();
    else if (!trusted && m_tapThread)
        stopTap();
}

void TerminalPaste::accessibilityChanged()
{
    checkTrust();
    platform().mainQueue->asyncAfter(trustRecheckDelay, [this] { checkTrust(); });
}

void TerminalPaste::startTapThread()
{
    KeyTap *tap = platform().keyTap;
    if (!tap)
        return;
    // Set before start, so that if the closing callback runs during that call, its false is not
    // overwritten.
    m_tapThread = true;
    m_tapKeyCode = pasteKeyCode();
    // Both the ordinary and the terminal paste chord are requested, because the front window can
    // change while the tap runs; handleKeyEvent picks the one that applies.
    const TapChords chords {
        m_tapKeyCode, {pasteChordModifiers(false, false), pasteChordModifiers(false, true)}};
    tap->start(
        chords, [this](const TapEvent &event) { return handleKeyEvent(event); },
        [this] { m_tapThread = false; });
}

void TerminalPaste::stopTap()
{
    if (m_tapThread && platform().keyTap)
        platform().keyTap->stop();
    m_tapThread = false;
}

void TerminalPaste::refreshFrontApp()
{
    // Filled in locally and published in one assignment, so the tap's thread cannot see a process
    // from one window with the flags of another. With no focused window the defaults stand:
    // process 0, not a terminal.
    FrontApp front;
    QStringList identifiers;
    if (WindowFocus *focus = platform().windowFocus) {
        if (const std::optional<FocusWindow> window = focus->focusedWindow()) {
            front.pid = static_cast<qint32>(window->processIdentifier);
            identifiers = window->identifiers;
        }
    } else if (const std::optional<RunningApplication> app = platform().workspace->frontmostApplication()) {
        front.pid = static_cast<qint32>(app->processIdentifier);
        identifiers = {app->bundleIdentifier};
    }
    front.isTerminal = isTerminalApplication(identifiers);
    front.isITerm2 = identifiers.contains(iTerm2Identifier);
    const std::lock_guard guard(m_lock);
    m_front = front;
}

void TerminalPaste::refreshPaused()
{
    const bool paused = ClipboardMonitor::isPaused();
    const std::lock_guard guard(m_lock);
    m_recordingPaused = paused;
}

void TerminalPaste::refreshPasteboardKind()
{
    refreshPaused();
    Pasteboard &pasteboard = *platform().pasteboard;
    const qint64 count = pasteboard.changeCount();
    if (count == m_lastChangeCount)
        return;
    // Recorded before the read begins, because the answer compares its own count with this one to
    // tell whether it is outdated.
    m_lastChangeCount = count;
    // The owner may be slow to list its types: the answer comes back to the main thread.
    QPointer<QObject> alive(m_activationContext.get());
    pasteboard.readContents([this, alive, count](const PasteboardContents &contents) {
        // A picture that comes with text or a file does not count: PNG alone gives true, PNG plus
        // a string gives false.
        const QStringList types = contents.types();
        const bool imageOnly = (types.contains(PasteboardType::png) || types.contains(PasteboardType::tiff))
            && !types.contains(PasteboardType::string) && !types.contains(PasteboardType::fileURL);
        return std::function<void()>([this, alive, imageOnly, count] {
            // A newer change is being read: its answer is the one that holds.
            if (!alive || count != m_lastChangeCount)
                return;
            const std::lock_guard guard(m_lock);
            m_imageOnly = imageOnly;
        });
    });
}

TerminalPaste::FrontApp TerminalPaste::frontApp()
{
    const std::lock_guard guard(m_lock);
    return m_front;
}

bool TerminalPaste::agentRunsUnderFront(const FrontApp &front) const
{
    return agentRunsUnderTerminal(front.pid, front.isITerm2);
}

// m_lock is not recursive, and frontApp and screenshotPending take it themselves, so each locked
// block here must close before they are called. An empty decision lets the event through
// unchanged.
TapDecision TerminalPaste::handleKeyEvent(const TapEvent &event)
{
    // Bits outside the mask would spoil the exact comparison with the paste chord below.
    const quint32 modifiers = event.modifiers & CarbonModifier::all;
    bool paused = false;
    {
        const std::lock_guard guard(m_lock);
        if (m_terminating)
            return {};
        paused = m_recordingPaused;
    }
    if (event.keyDown && isScreenshotChord(event.keyCode, modifiers)) {
        if (!paused && m_hooks.screenshotWatchActive()) {
            const std::lock_guard guard(m_lock);
            m_screenshotPendingSince = now();
        }
        return {};
    }
    if (event.keyDown && event.keyCode == MacKeyCode::Escape) {
        const std::lock_guard guard(m_lock);
        // Escape may have cancelled the shot, so later pastes should not be held for it.
        if (m_screenshotPendingSince && now() - *m_screenshotPendingSince < escapeWindow)
            m_screenshotPendingSince.reset();
        return {};
    }
    if (!event.keyDown && isControlKey(event.keyCode)) {
        // The chord is over: a later V key-up belongs to another press.
        const std::lock_guard guard(m_lock);
        m_swallowKeyUp = false;
        return {};
    }
    // The keystroke this program posts must pass, or a replayed paste could be held again.
    if (event.keyCode != pasteKeyCode() || event.ownInjection)
        return {};
    if (!event.keyDown) {
        // The key-up of a held press goes with it, whatever modifiers are left by then.
        const std::lock_guard guard(m_lock);
        const bool swallow = m_swallowKeyUp;
        m_swallowKeyUp = false;
        // A key-up that is not swallowed goes on to the checks below, so it can get the same
        // changed modifiers as its key-down.
        if (swallow)
            return {true, std::nullopt};
    }
    const FrontApp front = frontApp();
    if (modifiers != pasteChordModifiers(false, front.isTerminal))
        return {};
    if (event.keyDown && screenshotPending()) {
        {
            const std::lock_guard guard(m_lock);
            // Another paste during the wait replaces this time, which restarts the limit and makes
            // a finish scheduled for the earlier press outdated.
            m_pasteWaitingSince = now();
            m_swallowKeyUp = true;
        }
        // Overlays and timers belong to the main thread, and this handler runs on the tap's.
        platform().mainQueue->async([this] { beginPasteWait(); });
        return {true, std::nullopt};
    }
    bool imageOnly = false;
    {
        const std::lock_guard guard(m_lock);
        imageOnly = m_imageOnly;
    }
    // The agent lookup comes last, so it runs only for a picture pasted into a terminal.
    if (front.isTerminal && imageOnly && agentRunsUnderFront(front))
        return {false, CarbonModifier::controlKey};
    return {};
}

bool TerminalPaste::screenshotPending()
{
    const std::lock_guard guard(m_lock);
    if (!m_screenshotPendingSince)
        return false;
    if (now() - *m_screenshotPendingSince <= pendingLife)
        return true;
    // Expired marks are removed on reading. With a life of 7 seconds, a chord at 0 still counts at
    // 7.0 and is gone just after.
    m_screenshotPendingSince.reset();
    return false;
}

bool TerminalPaste::isPasteWaiting()
{
    const std::lock_guard guard(m_lock);
    return m_pasteWaitingSince.has_value();
}

void TerminalPaste::beginPasteWait()
{
    m_hooks.showPasteWait();
    // Finished ticks are dropped here, never inside their own firing.
    for (const int finished : m_finishedTicks)
        m_tickTimers.erase(finished);
    m_finishedTicks.clear();
    const int id = m_nextTick++;
    // Each wait has its own numbered timer, so a tick can stop itself without touching a newer
    // one.
    m_tickTimers[id]
        = platform().mainQueue->scheduleRepeating(waitTick, 0, [this, id] { pasteWaitTick(id); });
}

void TerminalPaste::pasteWaitTick(int timer)
{
    const auto stopTimer = [this, timer] {
        m_tickTimers.at(timer)->invalidate();
        m_finishedTicks.push_back(timer);
    };
    std::optional<double> started;
    {
        const std::lock_guard guard(m_lock);
        // The copy outlives the reset below, so the later test still recognises a wait that ran
        // out. Such a paste is dropped, not replayed.
        started = m_pasteWaitingSince;
        if (started && now() - *started > pasteWaitLimit)
            m_pasteWaitingSince.reset();
    }
    if (!started || now() - *started > pasteWaitLimit) {
        stopTimer();
        m_hooks.hidePasteWait();
        return;
    }
    // With a chord at 0 and a paste at 2, ticks go on until the shot expires after 7; the tick
    // near 7.1 schedules the replay for about 8.6.
    if (screenshotPending())
        return;
    stopTimer();
    const double since = *started;
    platform().mainQueue->asyncAfter(replayDelay, [this, since] { finishPasteWait(since); });
}

void TerminalPaste::finishPasteWait(double started)
{
    bool current = false;
    {
        const std::lock_guard guard(m_lock);
        // An empty optional never equals a number, so this fails once screenshotCopied has taken
        // the paste. If two ticks scheduled the same start, the first clears it and only one
        // keystroke is posted.
        current = m_pasteWaitingSince == started;
        if (current)
            m_pasteWaitingSince.reset();
    }
    m_hooks.hidePasteWait();
    if (!current)
        return;
    bool imageOnly = false;
    {
        const std::lock_guard guard(m_lock);
        imageOnly = m_imageOnly;
    }
    // The user may have switched windows during the wait, so the target is read afresh.
    refreshFrontApp();
    const FrontApp front = frontApp();
    // A picture means nothing to a terminal without an assistant to read it.
    if (front.isTerminal && imageOnly && !agentRunsUnderFront(front))
        return;
    postPasteKeystroke(imageOnly);
}

void TerminalPaste::screenshotCopied()
{
    std::optional<double> waiting;
    {
        const std::lock_guard guard(m_lock);
        // Taking the wait and clearing both marks under one lock makes any running tick stop and
        // any scheduled finish give up, so the paste is not posted twice.
        waiting = m_pasteWaitingSince;
        m_pasteWaitingSince.reset();
        m_screenshotPendingSince.reset();
    }
    if (!waiting || now() - *waiting >= pasteWaitLimit)
        return;
    m_hooks.hidePasteWait();
    refreshPasteboardKind();
    platform().mainQueue->asyncAfter(pasteAfterScreenshotDelay, [this] { pasteAfterScreenshot(); });
}

void TerminalPaste::pasteAfterScreenshot()
{
    refreshFrontApp();
    const FrontApp front = frontApp();
    // A terminal without an agent gets nothing. The picture argument is fixed at true because the
    // read begun by screenshotCopied may not have answered yet.
    if (!front.isTerminal || agentRunsUnderFront(front))
        postPasteKeystroke(true);
}
