/*
 * Creates and wires the clipboard side's services and carries out what the panel, hot keys and
 * settings ask of them. The store, the guide and the canvas controller exist from construction,
 * while the panel, monitor, screenshot watcher and settings window are made on first use. A picked
 * item goes to the pasteboard, is reported to the monitor and is then pasted if permitted. For the
 * canvas hot key, CanvasShortcut decides and this class acts. Callbacks that may run late hold a
 * QPointer and do nothing once the state is gone.
 */
#include "app/app_state.h"

#include "app/app_config.h"
#include "app/canvas_shortcut.h"
#include "app/menu_content.h"
#include "canvas/document/canvas_controller.h"
#include "canvas/document/canvas_document.h"
#include "canvas/model/canvas_store.h"
#include "history-panel/history_panel_controller.h"
#include "history-panel/paste_keystroke.h"
#include "history/clipboard_monitor.h"
#include "history/history_store.h"
#include "history/hot_key.h"
#include "history/screenshot_catch.h"
#include "history/screenshot_watcher.h"
#include "history/shortcut.h"
#include "platform/accessibility_trust.h"
#include "platform/clock.h"
#include "platform/document_controller.h"
#include "platform/main_queue.h"
#include "platform/platform.h"
#include "platform/workspace.h"
#include "settings/erase_all.h"
#include "settings/onboarding_controller.h"
#include "settings/relaunch_into_onboarding.h"
#include "settings/settings_raiser.h"
#include "settings/settings_window.h"
#include "ui/overlays.h"
#include "ui/screenshot_setup_card.h"

#include <QPointer>

namespace {
// Holding the pointer apart from shared() lets exists() look without creating anything, and lets
// resetShared() empty it so that the next shared() builds a new state.
std::unique_ptr<AppState> &instance()
{
    static std::unique_ptr<AppState> shared;
    return shared;
}
} // namespace

AppState &AppState::shared()
{
    auto &shared = instance();
    // The pointer is set only after the constructor has returned, so nothing the constructor runs
    // may call shared(): it would find null and start constructing again.
    if (!shared)
        shared.reset(new AppState());
    return *shared;
}

bool AppState::exists()
{
    return instance() != nullptr;
}

void AppState::resetShared()
{
    instance().reset();
}

AppState::AppState()
    : m_store(new HistoryStore(this))
    , m_screenshotCatch(std::make_unique<ScreenshotCatch>())
{
    // The lambda reaches for screenshots() when it is called, so neither the watcher nor the
    // monitor is built here.
    m_onboarding = std::make_unique<OnboardingController>(OnboardingServices {
        [this] { return screenshots().turnOn(); }, &requestAccessibilityTrust, &relaunchIntoOnboarding});
    // After the history and the onboarding: its start sweeps what earlier runs left.
    m_canvas = std::make_unique<CanvasController>();
    m_historyHotKeyAction = [this] { panel().toggle(); };
    m_canvasHotKeyAction = [this] { canvasShortcutAction(); };
    HotKeyRegistry::setCurrent(this);
    connect(m_store, &HistoryStore::pictureRefused, this, [](PictureRefusal why) {
        const HUDMessage message = pictureNotSavedHUD(why);
        showHUD(message.symbol, message.title, message.detail);
    });
    connect(m_store, &HistoryStore::copiesNotWritten, this, [] {
        const HUDMessage message = copiesNotWrittenHUD();
        showHUD(message.symbol, message.title, message.detail);
    });
    // The first service halts both sources of new entries, the second empties the store and the
    // third starts everything again. The accessors return the same objects each time, so the
    // instances stopped here are the ones restarted.
    EraseAll::setServices({
        [this] {
            monitor().stop();
            screenshots().stop();
        },
        [this] { m_store->eraseAll(); },
        [this] {
            // As a first start: settings are read afresh and the guide opens.
            start();
            m_onboarding->show(OnboardingStep::Welcome);
        },
    });
}

SettingsWindow &AppState::settingsWindow()
{
    if (!m_settingsWindow) {
        SettingsServices services;
        // Passed as a function, so making the settings window does not by itself create the
        // watcher.
        services.screenshots = [this]() -> ScreenshotWatcher & { return screenshots(); };
        services.requestAccessibilityTrust = &requestAccessibilityTrust;
        // The inner lambda is what clears the history; it is handed to the confirmation rather
        // than run here. Turning off screenshots below works the same way.
        services.confirmClearHistory = [this] { confirmClearHistory([this] { m_store->clearHistory(); }); };
        services.showPausedHUD = [](bool paused) {
            const HUDMessage message = pausedHUD(paused);
            showHUD(message.symbol, message.title, message.detail);
        };
        services.turnOffScreenshots = [this] { turnOffScreenshotCopying([this] { screenshots().stop(); }); };
        services.makerSite = AppConfig::makerSite;
        m_settingsWindow = std::make_unique<SettingsWindow>(services);
    }
    return *m_settingsWindow;
}

void AppState::openSettingsInFront()
{
    SettingsRaiser::openSettingsInFront([this] { settingsWindow().show(); });
}

AppState::~AppState()
{
    // Clears the registry only while it still points here, so a registry that was installed later
    // is kept.
    if (HotKeyRegistry::current() == this)
        HotKeyRegistry::setCurrent(nullptr);
}

HistoryPanelController &AppState::panel()
{
    if (!m_panel) {
        const QPointer<AppState> self(this);
        m_panel = new HistoryPanelController(
            *m_store,
            [self](const ClipItem &item) {
                if (self)
                    self->pick(item);
            },
            this);
        HistoryPanelController::Services services;
        services.pasteboardWritten = [self] {
            if (self)
                self->monitor().markOwnWrite();
        };
        services.addToCanvas = [self](const ClipItem &item) {
            if (self)
                self->addToCanvas(item);
        };
        m_panel->setServices(std::move(services));
    }
    return *m_panel;
}

void AppState::registerHotKeys()
{
    // The old pair lets go first, so an unchanged combination is free for the new one.
    m_hotKey.reset();
    m_canvasHotKey.reset();
    // Read from storage on each call, so calling this again after a shortcut was changed is enough
    // to apply it.
    const Shortcut history = Shortcut::load(Shortcut::Slot::History);
    const Shortcut canvas = Shortcut::load(Shortcut::Slot::Canvas);
    const QPointer<AppState> self(this);
    m_hotKey = std::make_unique<HotKey>(history.keyCode, history.modifiers, [self] {
        // Before the panel takes the focus: the paste goes back to this window.
        rememberPasteTarget();
        if (self && self->m_historyHotKeyAction)
            self->m_historyHotKeyAction();
    });
    m_canvasHotKey = std::make_unique<HotKey>(canvas.keyCode, canvas.modifiers, [self] {
        if (self && self->m_canvasHotKeyAction)
            self->m_canvasHotKeyAction();
    });
}

void AppState::setHotKeyActions(std::function<void()> history, std::function<void()> canvas)
{
    // The registered hot keys look these members up at each press, so new actions take effect
    // without registering again.
    m_historyHotKeyAction = std::move(history);
    m_canvasHotKeyAction = std::move(canvas);
}

ClipboardMonitor &AppState::monitor()
{
    if (!m_monitor) {
        m_monitor = new ClipboardMonitor(*m_store, this);
        ClipboardMonitor::setRunning(m_monitor);
    }
    return *m_monitor;
}

ScreenshotWatcher &AppState::screenshots()
{
    if (!m_screenshots) {
        // monitor() creates the monitor if need be, so the watcher gets a valid one whichever
        // accessor is called first. Neither is started by this.
        m_screenshots = new ScreenshotWatcher(*m_store, monitor(), this);
        m_screenshots->setSetupPrompt(
            [this](const QString &folderName, bool folderExists, std::function<void()> onTurnOn) {
                // One card is kept and shown again with the folder and callback of the latest
                // prompt.
                if (!m_setupCard)
                    m_setupCard = std::make_unique<ScreenshotSetupCard>();
                m_setupCard->show(folderName, std::move(onTurnOn), folderExists);
            });
    }
    return *m_screenshots;
}

// Also runs after everything was erased, so each step has to stand being repeated;
// registerHotKeys() does so by dropping the old pair first.
void AppState::start()
{
    monitor().start();
    screenshots().start();
    registerHotKeys();
}

void AppState::pick(const ClipItem &item)
{
    m_store->writeToPasteboard(item);
    // Must directly follow the write, as it tells the monitor that this change of the pasteboard
    // came from the application itself.
    monitor().markOwnWrite();
    const QPointer<AppState> self(this);
    // The delayed call outlives this function and the item is only a reference, so the id is
    // copied.
    const QUuid id = item.id;
    platform().mainQueue->asyncAfter(bumpDelay, [self, id] {
        if (self)
            self->m_store->bump(id);
    });
    // Without the permission the item stays on the pasteboard for the user to paste, and the move
    // to the top still happens.
    if (!platform().accessibility || !platform().accessibility->isTrusted())
        return;
    const bool image = item.kind == ClipKind::Image;
    // Both delays count from the pick: at 0.08 against 0.8 the paste goes out well before the list
    // is reordered, although it is queued second. Only a flag is captured, so no check of the
    // state is needed.
    platform().mainQueue->asyncAfter(pasteDelay, [image] { postPasteKeystroke(image); });
}

void AppState::showCanvasAdding(const ClipItem &item)
{
    const QPointer<AppState> self(this);
    // The item is captured by value, so the callback does not depend on the caller's object still
    // existing.
    m_canvas->showCanvas([self, item](CanvasDocument &document) {
        if (self)
            document.addClip(item, *self->m_store);
    });
}

// Three answers: true or false for an existing target canvas, and no value when there is none.
// CanvasShortcut treats the last like a canvas that lacks the clip.
std::optional<bool> AppState::canvasHolds(const QUuid &clipID) const
{
    const CanvasDocument *target = m_canvas->targetDocument();
    return target ? std::optional(target->store().hasClip(clipID)) : std::nullopt;
}

void AppState::canvasShortcutAction()
{
    // The panel is closed before the state of the windows is read below.
    panel().close();
    const auto targetHolds = [this](const QUuid &clipID) { return canvasHolds(clipID); };
    DocumentController *documents = DocumentController::shared();
    // All of these must hold. A canvas that is visible behind another application does not count,
    // so the press brings it forward instead of hiding it; a missing document controller counts as
    // not in front.
    const bool canvasInFront = m_canvas->hasVisibleCanvasWindow() && platform().workspace->isActive()
        && documents && qobject_cast<CanvasDocument *>(documents->currentDocument());
    // The decision and the action use this one copy of the list. AddNewest is returned only for a
    // list that has entries, so first() is valid there.
    const QList<ClipItem> items = m_store->items();
    switch (CanvasShortcut::step(items, platform().clock->now(), targetHolds, canvasInFront)) {
    case CanvasShortcut::Step::AddNewest:
        showCanvasAdding(items.first());
        break;
    case CanvasShortcut::Step::HideCanvases:
        m_canvas->hideCanvasWindows();
        break;
    case CanvasShortcut::Step::ShowAndCatch:
        m_canvas->showCanvas();
        catchNextScreenshot();
        break;
    }
}

void AppState::catchNextScreenshot()
{
    const QPointer<AppState> self(this);
    m_screenshotCatch->catchNext([self] {
        if (!self)
            return;
        const auto targetHolds = [&](const QUuid &clipID) { return self->canvasHolds(clipID); };
        // Reads the history afresh, since the picture arrives after the key press. Nothing is
        // added when the newest entry is no picture or the canvas has it already.
        if (const auto picture = CanvasShortcut::caughtPicture(self->m_store->items(), targetHolds))
            self->showCanvasAdding(*picture);
    });
}

bool AppState::isCatchingScreenshot() const
{
    return m_screenshotCatch->isWaiting();
}

void AppState::addToCanvas(const ClipItem &item)
{
    panel().close();
    showCanvasAdding(item);
}
