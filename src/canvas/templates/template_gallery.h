#pragma once

#include "canvas/templates/canvas_template.h"
#include "canvas/templates/rounded_shadow.h"
#include "canvas/templates/template_gallery_layout.h"
#include "canvas/templates/under_picture.h"
#include "platform/main_queue.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>

class QAccessibleInterface;
class QLineEdit;
class QVariantAnimation;
class TemplateGalleryState;
class TemplatePreviews;

// The dark panel over a canvas window that lists the templates as picture cards, filters them
// by category or search, shows one template's page and hands the chosen one on. Its state lives
// in the window's view state, which the canvas window's keys drive; the gallery paints it and
// maps the pointer onto it.
class TemplateGallery : public QWidget
{
    Q_OBJECT
public:
    TemplateGallery(TemplateGalleryState &state, TemplatePreviews &previews, QWidget *parent = nullptr);
    ~TemplateGallery() override;

    // Covers the host and follows its size; shown while the state says so.
    void showOver(QWidget *host);
    // To be called after every change of the state.
    void refresh();
    // Grows the window to at least this content size when the gallery comes on screen; the
    // owner sets it for canvas windows only.
    std::function<void(const QSizeF &minimum)> growWindow;

    // What is laid out now, for tests and for whoever lays things over the gallery.
    TemplateGalleryLayout currentLayout() const;
    double scroll() const { return m_scroll; }
    // What a scroll of the grid repaints: the grid with its cards and scroll bar.
    QRect browsingArea() const;
    QLineEdit *searchField() const { return m_field; }
    // Something beneath asked to be painted again: browse steps no longer copy what lay under
    // the grid, until a frame that paints the grid over it takes it anew.
    void forgetBeneath();
    // The painted controls as elements for assistive technology, in reading order.
    QList<TemplateGalleryHit> accessibleElements() const;
    QAccessibleInterface *accessibleElement(int index) const;

Q_SIGNALS:
    // "Use Template", a double click on a card or Return on the page of a template.
    void useRequested(CanvasTemplate tpl);
    // The gallery went away without a template being used.
    void closed();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    class Painter;
    class ElementAccessible;
    class GridArea;

    void comeOnScreen();
    void use(CanvasTemplate tpl);
    void closeGallery();
    // What a click on the control does; a card clicked waits for a possible double click.
    void activate(const TemplateGalleryHit &hit, bool fromClick);
    QRectF elementRect(const TemplateGalleryHit &element) const;
    // The search field and the hover spots over the painted controls.
    void placeControls();
    void setScroll(double scroll, bool animated);
    // Repaints the grid for a scroll: a browse step.
    void updateBrowsing();
    // Opaque to Qt, the grid area is painted alone, with nothing beneath it.
    void setGridOpaque(bool opaque);
    // Paints the gallery where `region` asks (gallery coordinates): a browse step paints the grid
    // area alone, over the copy of what lies beneath it.
    void paintFrame(QPainter &p, const QRegion &region, bool step);
    void paintWholeGridOnceResting();
    void cancelPendingClick();
    // How far the card at `index` shows the focused look, 0 to 1.
    double focusAmount(int index, int focus) const;
    TemplateGalleryLayout layoutFor(const QList<CanvasTemplate> &visible) const;

    TemplateGalleryState &m_state;
    QPointer<TemplatePreviews> m_previews;
    QPointer<QWidget> m_host;
    QLineEdit *m_field = nullptr;
    QWidget *m_closeSpot = nullptr;
    QWidget *m_clearSpot = nullptr;
    GridArea *m_gridArea = nullptr;
    QVariantAnimation *m_scrollAnimation = nullptr;
    QVariantAnimation *m_focusAnimation = nullptr;
    QVariantAnimation *m_spinner = nullptr;
    double m_scroll = 0;
    double m_spinAngle = 0;
    bool m_onScreen = false;
    int m_lastFocus = -1;
    // The focused look eases from the previous card to the focused one.
    int m_previousFocus = -1;
    double m_focusProgress = 1;
    int m_hoverCard = -1;
    bool m_afterDoubleClick = false;
    WorkItemPtr m_pendingClick;
    // The board beneath the grid with the backdrop over it, which browse steps copy.
    UnderPicture m_underGrid;
    // A change beneath that nothing tells of is not painted under a step's grid: once browsing
    // rests, the grid is painted whole again.
    WorkItemPtr m_restingFrame;
    // Pictures, text and the panel rasterised at their device size.
    mutable QHash<QString, QImage> m_imageCache;
    mutable QHash<QString, RoundedShadow> m_shadows;
    // Registered elements by part and index, made on first use.
    mutable QHash<QString, unsigned> m_elementIDs;
};

// Grows a window so that its content is at least `minimum`, within the visible frame of its
// screen (else the main screen), keeping its top-left corner where it can. For canvas windows
// only: the gallery's owner hands it to growWindow for those.
void growCanvasWindow(QWidget *window, const QSizeF &minimum);
