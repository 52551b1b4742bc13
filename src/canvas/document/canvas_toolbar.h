#pragma once

#include "platform/main_queue.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>

class CanvasDocument;
class CanvasShareCopy;
class CanvasWindow;
class QMenu;
class QVariantAnimation;

// The look of one toolbar control: its symbol, label and tooltip.
struct ToolbarItem
{
    QString symbol;
    QString label;
    QString tooltip;

    bool operator==(const ToolbarItem &) const = default;
};

// The per-document toolbar of a canvas window: the theme, focus and keep-on-top controls and
// the More menu, their commands, the fading title strip of focus mode and the pointer
// reports that let hidden controls peek in.
class CanvasToolbar : public QObject
{
    Q_OBJECT
public:
    static constexpr int focusItemTag = 77;
    static constexpr int shareItemTag = 78;
    static constexpr double peekInterval = 0.05;
    static constexpr double hideDuration = 0.25;
    static constexpr double showDuration = 0.18;

    explicit CanvasToolbar(CanvasDocument *document);
    ~CanvasToolbar() override;

    CanvasDocument *document() const;
    CanvasWindow *window() const;
    void setWindow(CanvasWindow *window);

    ToolbarItem themeItem() const { return m_themeItem; }
    ToolbarItem focusItem() const { return m_focusItem; }
    ToolbarItem pinItem() const { return m_pinItem; }
    bool pinOn() const { return m_pinOn; }
    static ToolbarItem themeItemFor(bool light);
    static ToolbarItem focusItemFor(bool focus);
    static ToolbarItem pinItemFor(bool on);

    bool chromeHidden() const { return m_chromeHidden; }
    // Fades the window's title strip out or in over the duration (seconds).
    void setChromeHidden(bool hidden, double duration);
    bool isPeekTimerRunning() const { return m_peekTimer != nullptr; }

    // The window's light or dark palette from the canvas, and the theme control.
    void applyAppearance();
    void updatePinItem(bool on);
    void updateFocusItem(bool focus);
    void updateThemeItem();
    void updatePeekTimer(bool on);
    void peekTick();

    // The More menu, owned by the caller; brought up to date each time it opens.
    QMenu *makeMoreMenu(QWidget *parent);
    void menuNeedsUpdate(QMenu *menu);

    // The commands of the controls and the menu.
    void showTemplates();
    void present();
    void toggleFocus();
    void toggleTheme();
    void togglePin();
    void toggleSolid();
    void newCanvas();
    void openCanvas();
    void duplicate();
    void clear();
    void exportImage();
    void exportPDF();

Q_SIGNALS:
    // A control's look changed.
    void itemsChanged();

private:
    void focusChanged(bool focus);

    QPointer<CanvasDocument> m_document;
    QPointer<CanvasWindow> m_window;
    // The copy of the file the Share menu hands out, written only when an entry is chosen.
    std::unique_ptr<CanvasShareCopy> m_shareCopy;
    ToolbarItem m_themeItem;
    ToolbarItem m_focusItem;
    ToolbarItem m_pinItem;
    bool m_pinOn = false;
    bool m_chromeHidden = false;
    std::unique_ptr<RepeatingTimer> m_peekTimer;
    WorkItemPtr m_hideWork;
    QPointer<QVariantAnimation> m_fade;
};
