#pragma once

#include "history/clip_item.h"
#include "platform/window_focus.h"
#include "ui/floating_panel.h"

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <functional>
#include <optional>

class HistoryStore;
class PanelModel;
class QKeyEvent;

// Builds, places, opens and closes the floating history panel, and turns key presses in it
// into selection moves and row actions. Main thread only.
class HistoryPanelController : public QObject
{
    Q_OBJECT
public:
    using ItemAction = std::function<void(const ClipItem &)>;

    // What the panel asks of the rest of the application.
    struct Services
    {
        // After the panel wrote to the pasteboard: the monitor takes the change as seen, so
        // the copy is not recorded as a new item.
        std::function<void()> pasteboardWritten;
    };

    HistoryPanelController(HistoryStore &store, ItemAction onPick, QObject *parent = nullptr);
    ~HistoryPanelController() override;

    void setServices(Services services) { m_services = std::move(services); }

    PanelModel &model() const { return *m_model; }
    FloatingPanel &panel() const { return *m_panel; }
    HistoryStore &store() const { return m_store; }
    // Between a pick made without paste permission and the delayed close after it.
    bool isClosing() const { return m_closing; }

    // Opens the panel, or opens it again where it is when it is already shown.
    void show();
    void toggle();
    // Also when hidden: the panel forgets the rows unpinned while it was open.
    void close();
    void pick(const ClipItem &item);
    void copy(const ClipItem &item);

    void installKeyMonitor();
    void removeKeyMonitor();
    // True when the key was consumed; false lets it reach the search field.
    bool handleKey(const QKeyEvent &event);

    // The stored origin, when the whole panel fits there on the screen under the pointer.
    std::optional<QPointF> savedPanelOrigin() const;

    static constexpr double panelWidth = 480;
    static constexpr double panelHeight = 520;

private:
    class KeyMonitor;

    void windowDidResignKey();
    void windowDidMove();
    void rememberFocusedWindow();
    int initialSelection() const;
    QPointF defaultOrigin() const;
    bool handleCommandLetter(const QKeyEvent &event, const QList<ClipItem> &rows);
    bool handleDelete(const QKeyEvent &event, const QList<ClipItem> &rows);
    bool searchFieldHasSelection() const;

    HistoryStore &m_store;
    ItemAction m_onPick;
    Services m_services;
    PanelModel *m_model = nullptr;
    QPointer<FloatingPanel> m_panel;
    KeyMonitor *m_keyMonitor = nullptr;
    // The window of another application that had the keyboard before the panel took it.
    std::optional<FocusWindow> m_returnFocus;
    bool m_closing = false;
    bool m_placing = false;
    bool m_hiding = false;
};

namespace PanelKeys {
inline const QString panelOrigin = QStringLiteral("panelOrigin");
}

// The stored form of a point, "{x, y}", and a lenient reader that gives (0, 0) for what it
// cannot read.
QString stringFromPoint(const QPointF &point);
QPointF pointFromString(const QString &text);
