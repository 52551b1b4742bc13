#pragma once

#include "platform/main_queue.h"

#include <QPointer>
#include <QWidget>

class CanvasDocument;
class CanvasEditMenu;
class CanvasTitleBar;
class CanvasToolbar;
class CanvasView;
class QAction;
class QGraphicsOpacityEffect;
class TemplatePreviews;

// The one window of a canvas document: frameless, the board filling it and our own title strip
// over the board's top edge. Its frame is remembered per file; closing it closes the document.
class CanvasWindow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int contentWidth = 760;
    static constexpr int contentHeight = 520;
    static constexpr int minimumWidth = 360;
    static constexpr int minimumHeight = 260;
    // The band along the edges that resizes the window.
    static constexpr int edgeWidth = 6;
    static constexpr double frameSaveDelay = 0.5;

    CanvasWindow(CanvasDocument *document, CanvasToolbar &toolbar);
    ~CanvasWindow() override;

    // The menus every canvas window shows, set once by the application; editActions follow the
    // canvas's own editing commands.
    static void setSharedMenus(const QList<QAction *> &fileActions, const QList<QAction *> &editActions,
        const QList<QAction *> &helpActions);
    static QPalette canvasPalette(bool light);
    // The template gallery over the view, as canvas windows lay it: it follows the viewport and
    // the board beneath it, and grows the window to fit.
    static QWidget *templateGallery(CanvasView &view, TemplatePreviews &previews);

    CanvasDocument *document() const;
    CanvasView *view() const { return m_view; }
    CanvasTitleBar *titleBar() const { return m_titleBar; }
    CanvasEditMenu *editMenu() const { return m_editMenu; }
    QWidget *titleStrip() const;
    double stripOpacity() const;
    void setStripOpacity(double opacity);

    void applyAppearance(bool light);
    void setKeepOnTop(bool on);
    void updateTitle();
    // Closes the document, asking to save first where changes would be lost.
    void requestClose();
    // Shown, raised, active and focused, past focus-stealing prevention.
    void bringForward();
    // Shown and not minimised.
    bool isShownNotMinimized() const;

    // The frame in screen coordinates (bottom-left origin).
    QRectF screenFrame() const;
    void setScreenFrame(const QRectF &frame);
    // The user-defaults key the frame is kept under; empty for untitled canvases.
    QString frameName() const { return m_frameName; }
    void setFrameName(const QString &name);
    void saveFrame() const;

    // Which edges a point (window coordinates) would resize.
    static Qt::Edges edgesAt(QPoint point, QSize size);

protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateStripBacking();
    void scheduleFrameSave();
    void layoutEdgeBands();
    void toggleMaximized();
    void toggleFullScreen();

    QPointer<CanvasDocument> m_document;
    CanvasView *m_view = nullptr;
    CanvasEditMenu *m_editMenu = nullptr;
    CanvasTitleBar *m_titleBar = nullptr;
    QGraphicsOpacityEffect *m_stripOpacity = nullptr;
    QList<QWidget *> m_edgeBands;
    QString m_frameName;
    WorkItemPtr m_frameSave;
};
