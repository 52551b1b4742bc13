#include "ui/screenshot_setup_card.h"

#include "platform/platform.h"
#include "platform/workspace.h"
#include "ui/floating_panel.h"
#include "ui/setup_card_view.h"
#include "ui/window_utils.h"

#include <QVBoxLayout>

namespace {
constexpr double topInset = 0.12;
}

QPointF ScreenshotSetupCard::origin(const QRectF &visibleFrame)
{
    return {visibleFrame.center().x() - SetupCardView::width / 2.0,
        visibleFrame.y() + visibleFrame.height() - SetupCardView::height - topInset * visibleFrame.height()};
}

ScreenshotSetupCard::~ScreenshotSetupCard()
{
    // A top-level window has no parent to delete it: a card dropped while shown took its window
    // with it nowhere, and the window outlived everything that could close it.
    delete m_window.data();
}

void ScreenshotSetupCard::show(const QString &folderName, std::function<void()> onTurnOn, bool folderExists)
{
    // X11 tells a window it lost the keyboard only after the new one has it, too late to
    // close the old card by that; a new card replaces the old one at once instead.
    dismiss();

    auto *panel = new FloatingPanel();
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setMovableByWindowBackground(true);
    const QPointer<ScreenshotSetupCard> self(this);
    const auto close = [self] {
        if (self)
            self->dismiss();
    };
    auto *view = new SetupCardView(
        folderName,
        [close, onTurnOn = std::move(onTurnOn)] {
            close();
            onTurnOn();
        },
        close, panel);
    if (!folderExists)
        view->setFolderMissing(folderName);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    panel->setFixedSize(SetupCardView::width, SetupCardView::height);
    roundCorners(panel, SetupCardView::cornerRadius);
    panel->onCancel = close;
    connect(panel, &FloatingPanel::resignedKey, this, [this, panel] {
        if (panel == m_window)
            dismiss();
    });

    if (const auto screen = screenUnderMouse())
        setFrameOrigin(panel, origin(screen->visibleFrame));
    platform().workspace->activate();
    panel->show();
    panel->raise();
    panel->activateWindow();
    view->setFocus();
    m_window = panel;
}

void ScreenshotSetupCard::dismiss()
{
    if (!m_window)
        return;
    FloatingPanel *panel = m_window;
    m_window = nullptr;
    disconnect(panel, nullptr, this, nullptr);
    panel->close();
}
