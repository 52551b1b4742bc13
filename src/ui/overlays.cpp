/*
 * Shows two kinds of input-transparent window, the card and the pill, and fades them in and out.
 * Each kind has one slot in the shared state below: a new card replaces the old one, while a
 * request for a pill already in its slot does nothing. Both go through animateAlpha, which keeps
 * at most one running fade per window as a child of that window. Delays and progress come from the
 * platform's main queue and clock.
 */
#include "ui/overlays.h"

#include "history/hud_message.h"
#include "platform/clock.h"
#include "platform/main_queue.h"
#include "platform/platform.h"
#include "ui/hud_view.h"
#include "ui/paste_wait_view.h"
#include "ui/window_utils.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

namespace {

constexpr double frameInterval = 1.0 / 60;

// These pointers own nothing and turn null when their window is destroyed. A card that has faded
// out is only hidden and keeps its slot until the next showHUD deletes it.
QPointer<QWidget> hudPanel;
WorkItemPtr hudHideTask;
QPointer<QWidget> pasteWaitPanel;

// One fade of a window's opacity, owned by the window. The steps only draw; the end comes
// from a work item at the exact duration, so what follows the fade keeps its timing.
class AlphaAnimation : public QObject
{
public:
    // Starts from the window's present opacity, so a fade that replaces another carries on without
    // a jump. The duration must be above zero, because step divides by it; animateAlpha sees to
    // that.
    AlphaAnimation(QWidget *window, double alpha, double duration, std::function<void()> completion)
        : QObject(window)
        , m_window(window)
        , m_from(window->windowOpacity())
        , m_to(alpha)
        , m_start(platform().clock->monotonic())
        , m_duration(duration)
        , m_completion(std::move(completion))
    {
        setObjectName(name());
        m_steps = platform().mainQueue->scheduleRepeating(frameInterval, 0, [this] { step(); });
        const QPointer<AlphaAnimation> self(this);
        m_end = platform().mainQueue->asyncAfter(duration, [self] {
            if (self)
                self->finish();
        });
    }
    // Only finish runs the completion, so a fade deleted early, by a replacement or with its
    // window, drops it.
    ~AlphaAnimation() override { m_end->cancel(); }

    static QString name() { return QStringLiteral("alphaAnimation"); }

private:
    void step()
    {
        // Half way through a fade from 0 to 1 lasting 0.15 s, at 0.075 s, this gives 0.5. The
        // clamp holds a late step at the target.
        const double progress = std::clamp((platform().clock->monotonic() - m_start) / m_duration, 0.0, 1.0);
        m_window->setWindowOpacity(m_from + (m_to - m_from) * progress);
    }

    void finish()
    {
        m_window->setWindowOpacity(m_to);
        // The completion is moved out because the member dies with the object. Deleting first also
        // lets the completion start another fade on the window or destroy it; no member may be
        // touched after the delete.
        const auto completion = std::move(m_completion);
        delete this;
        if (completion)
            completion();
    }

    QWidget *m_window;
    double m_from;
    double m_to;
    double m_start;
    double m_duration;
    std::function<void()> m_completion;
    std::unique_ptr<RepeatingTimer> m_steps;
    WorkItemPtr m_end;
};

// A borderless window above everything, on every desktop, that takes neither the keyboard
// nor clicks.
QWidget *makeOverlayPanel(QWidget *content, double cornerRadius)
{
    auto *panel = new QWidget(nullptr,
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
            | Qt::WindowTransparentForInput | Qt::X11BypassWindowManagerHint);
    panel->setAttribute(Qt::WA_TranslucentBackground);
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    // The content must already have its final size here; both views fix theirs in their
    // constructors.
    panel->setFixedSize(content->size());
    roundCorners(panel, cornerRadius);
    return panel;
}

void fadeIn(QWidget *panel)
{
    // Made transparent before it is shown, so it does not flash at full opacity, and the fade
    // starts from 0.
    panel->setWindowOpacity(0);
    panel->show();
    panel->raise();
    animateAlpha(panel, 1.0, OverlayTiming::fadeIn);
}

} // namespace

void animateAlpha(QWidget *window, double alpha, double duration, std::function<void()> completion)
{
    // AlphaAnimation has no Q_OBJECT, so the type alone would match any QObject child; the object
    // name picks out the fade.
    delete window->findChild<AlphaAnimation *>(AlphaAnimation::name(), Qt::FindDirectChildrenOnly);
    if (duration <= 0 || !platform().screens->isCompositing()) {
        window->setWindowOpacity(alpha);
        // On this path the completion runs before animateAlpha returns.
        if (completion)
            completion();
        return;
    }
    new AlphaAnimation(window, alpha, duration, std::move(completion));
}

QPointF hudOrigin(const QRectF &visibleFrame)
{
    // On a visible frame of 1920 by 1080 at (0, 0) this gives x = 960 - 110 = 850 and y = 237.6,
    // counted upwards from the bottom.
    return {
        visibleFrame.center().x() - HUDView::width / 2.0, visibleFrame.y() + 0.22 * visibleFrame.height()};
}

QPointF pasteWaitOrigin(const QRectF &visibleFrame)
{
    return {visibleFrame.center().x() - PasteWaitView::width / 2.0, visibleFrame.y() + 60};
}

std::optional<ScreenInfo> pasteWaitScreen(
    const QList<ScreenInfo> &screens, const QPointF &mouse, int mainIndex)
{
    return screenContaining(screens, mouse, mainIndex, false);
}

void showHUD(const QString &symbol, const QString &title, const QString &detail)
{
    if (hudHideTask)
        hudHideTask->cancel();
    if (hudPanel) {
        hudPanel->hide();
        hudPanel->deleteLater();
    }
    QWidget *panel = makeOverlayPanel(new HUDView(symbol, title, detail), HUDView::cornerRadius);
    if (const auto screen = screenUnderMouse())
        setFrameOrigin(panel, hudOrigin(screen->visibleFrame));
    fadeIn(panel);
    hudPanel = panel;
    // The work item holds its own card rather than reading hudPanel, so it can never hide a newer
    // one. The 1.6 s run from this call and include the fade-in; the fade-out ends at about 1.95
    // s.
    const QPointer<QWidget> shown(panel);
    hudHideTask = platform().mainQueue->asyncAfter(OverlayTiming::hudShown, [shown] {
        if (shown)
            animateAlpha(shown, 0.0, OverlayTiming::hudFadeOut, [shown] {
                if (shown)
                    shown->hide();
            });
    });
}

void showRecordingPausedHUD(bool paused)
{
    const HUDMessage message = pausedHUD(paused);
    showHUD(message.symbol, message.title, message.detail);
}

void showPasteWait()
{
    if (pasteWaitPanel)
        return;
    QWidget *panel = makeOverlayPanel(new PasteWaitView(), PasteWaitView::height / 2.0);
    const Screens &screens = *platform().screens;
    if (const auto screen = pasteWaitScreen(screens.screens(), mouseLocation(), screens.mainScreenIndex()))
        setFrameOrigin(panel, pasteWaitOrigin(screen->visibleFrame));
    fadeIn(panel);
    pasteWaitPanel = panel;
}

// Calling this with no pill, or again during its fade-out, does nothing.
void hidePasteWait()
{
    if (!pasteWaitPanel)
        return;
    // Forgotten first, so that a pill asked for during the fade-out is a new one.
    const QPointer<QWidget> panel = pasteWaitPanel;
    pasteWaitPanel = nullptr;
    animateAlpha(panel, 0.0, OverlayTiming::pasteWaitFadeOut, [panel] {
        if (!panel)
            return;
        panel->hide();
        panel->deleteLater();
    });
}

QWidget *currentHUDPanel()
{
    return hudPanel;
}

QWidget *currentPasteWaitPanel()
{
    return pasteWaitPanel;
}
