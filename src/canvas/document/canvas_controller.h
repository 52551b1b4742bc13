#pragma once

#include "canvas/document/paste_rules.h"
#include "platform/alerts.h"
#include "platform/main_queue.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class CanvasDocument;
class CanvasEventFilter;
class CanvasSettings;
class CanvasWindow;
class QKeyEvent;
class QWheelEvent;
class QWidget;
struct CanvasKeyDecision;

// The canvas window manager: which canvas the application acts on, bringing one forward,
// hiding them all, keeping them on top, the activation policy, and the canvas keys and
// scrolling of every canvas window. One per process, made by the app-wide state.
class CanvasController : public QObject
{
    Q_OBJECT
public:
    using DocumentCompletion = std::function<void(CanvasDocument &)>;

    // Sweeps stale folders of earlier runs and installs the window and event watches.
    explicit CanvasController(QObject *parent = nullptr);
    ~CanvasController() override;

    CanvasSettings &settings() const { return *m_settings; }

    // The current canvas, else the one whose window was last active, else the first open.
    CanvasDocument *targetDocument() const;
    // Brings a canvas forward: the target, else the most recent file, else a new one.
    void showCanvas(DocumentCompletion completion = {});
    bool hasVisibleCanvasWindow() const;
    void hideCanvasWindows();
    void openUntitledCanvas(const DocumentCompletion &completion);
    // Opens canvas files (or brings their windows forward when open), at most
    // maximumFilesAtOnce of them; an alert names how many more were left.
    void openFiles(const QStringList &paths);
    static constexpr int maximumFilesAtOnce = PasteRules::maxPastedFiles;
    static AlertRequest tooManyFilesAlert(int leftOut);

    QList<CanvasDocument *> canvasDocuments() const;
    QList<CanvasWindow *> canvasWindows() const;
    void applyKeepOnTop();
    // Back to an accessory application once no canvas window is visible.
    void updateActivationPolicy();
    // A canvas window became the active window.
    void windowBecameKey(CanvasWindow *window);

    // The canvas window whose board takes keys: the active one while the focus is in it and no
    // menu or popup is open.
    static CanvasWindow *keyWindow();
    // The canvas keys of the key window. With perform off only the decision is made (for a
    // shortcut override); true when the key is consumed.
    bool handleKey(const QKeyEvent &event, bool perform);
    // Zooming at the pointer, or panning with Ctrl, in the canvas window under it.
    bool handleScroll(QWidget *receiver, const QWheelEvent &event);
    // An input method is composing text in the focused widget.
    bool isComposing() const;

    // Precise scrolling without phases commits this long after its last event.
    static constexpr double scrollCommitDelay = 0.3;

private:
    void removeStaleFolders();
    void installMonitors();
    bool perform(CanvasWindow &window, const CanvasKeyDecision &decision);

    CanvasSettings *m_settings = nullptr;
    QPointer<CanvasDocument> m_lastActive;
    std::unique_ptr<CanvasEventFilter> m_filter;
    WorkItemPtr m_scrollCommit;
    // The alert about files left out waits for its answer.
    bool m_tooManyFilesShown = false;
};
