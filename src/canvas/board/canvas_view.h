#pragma once

#include "canvas/board/overlay_table.h"
#include "canvas/templates/canvas_template.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

class BoardWidget;
class CanvasSettings;
class CanvasStore;
class CanvasViewport;

// The whole content of a canvas window: the background, the board, and sixteen floating
// overlays in a fixed order, each present while its condition holds. Every overlay comes from
// a factory its own piece installs; the window drag strip of focus mode is built in.
class CanvasView : public QWidget
{
    Q_OBJECT
public:
    struct Overlay
    {
        std::function<QWidget *(CanvasView &)> make;
        // Kept free between the overlay and the board's edges it is aligned to.
        QMargins insets;
        // For a pill along the bottom edge whose widget is more than its capsule: puts the widget
        // so that its capsule's surface lies at the rectangle given, in the view's points.
        std::function<void(QWidget *, const QRect &surface)> placeSurface = {};
    };

    CanvasView(CanvasStore *store, CanvasSettings *settings, CanvasViewport *viewport,
        std::function<void()> onPaste, std::function<void(CanvasTemplate)> onUseTemplate,
        QWidget *parent = nullptr);

    CanvasStore *store() const { return m_store; }
    CanvasSettings *settings() const { return m_settings; }
    CanvasViewport *viewport() const { return m_viewport; }
    const std::function<void()> &onPaste() const { return m_onPaste; }
    const std::function<void(CanvasTemplate)> &onUseTemplate() const { return m_onUseTemplate; }
    BoardWidget *board() const { return m_board; }

    void setOverlay(OverlaySlot slot, Overlay overlay);
    // The overlay's widget while it is present.
    QWidget *overlay(OverlaySlot slot) const;
    OverlayState overlayState() const;
    // The board's backdrop as one colour: the surface with the canvas's wash over it.
    QColor backgroundColour() const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Host
    {
        Overlay overlay;
        QPointer<QWidget> widget;
    };

    void refresh();
    void applyAppearance();
    void layoutOverlays();
    void layoutOverlay(OverlaySlot slot);
    // The pills along the bottom edge by their real sizes, clear of each other.
    void arrangeBottomPills();
    Host &host(OverlaySlot slot) { return m_hosts[size_t(slot) - 1]; }
    const Host &host(OverlaySlot slot) const { return m_hosts[size_t(slot) - 1]; }

    QPointer<CanvasStore> m_store;
    QPointer<CanvasSettings> m_settings;
    QPointer<CanvasViewport> m_viewport;
    std::function<void()> m_onPaste;
    std::function<void(CanvasTemplate)> m_onUseTemplate;
    BoardWidget *m_board = nullptr;
    std::array<Host, overlaySlotCount> m_hosts;
    OverlayState m_shown;
    // What the viewport announced since the last refresh: the changes it made in an animation.
    QList<ViewportAnimation> m_announced;
    std::optional<bool> m_light;
};
