#include "history-panel/history_panel_controller.h"

#include "history-panel/history_view.h"
#include "history-panel/panel_model.h"
#include "history-panel/paste_keystroke.h"
#include "history-panel/visible_list.h"
#include "history/history_store.h"
#include "platform/accessibility_trust.h"
#include "platform/alerts.h"
#include "platform/defaults.h"
#include "platform/key_event.h"
#include "platform/main_queue.h"
#include "platform/platform.h"
#include "platform/window_states.h"
#include "ui/command_key_character.h"
#include "ui/floating_panel.h"
#include "ui/window_utils.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {
constexpr double pickCloseDelay = 0.75;
constexpr double copiedMarkDuration = 1.2;
// The default place puts the panel's top this share of the visible height below the top.
constexpr double topInset = 0.12;
} // namespace

// Sees every key press of the application while the panel is shown, before the focused
// widget does, and tracks whether an input method is composing text.
class HistoryPanelController::KeyMonitor : public QObject
{
public:
    explicit KeyMonitor(HistoryPanelController *controller)
        : QObject(controller)
        , m_controller(controller)
    {
    }

    bool composing = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_controller || !watched->isWidgetType())
            return false;
        if (event->type() == QEvent::InputMethod) {
            composing = !static_cast<QInputMethodEvent *>(event)->preeditString().isEmpty();
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        // A key that reached the panel is the panel's: the window system gave it the keyboard,
        // even where the application's record of the active window lags behind (the panel
        // hidden and shown again at once). A key a widget leaves unhandled travels on to its
        // parents; judge it once, at the widget it was meant for.
        QWidget *panel = m_controller->m_panel;
        QWidget *target = panel->focusWidget() ? panel->focusWidget() : panel;
        if (watched != target)
            return false;
        return m_controller->handleKey(*static_cast<QKeyEvent *>(event));
    }

private:
    QPointer<HistoryPanelController> m_controller;
};

HistoryPanelController::HistoryPanelController(HistoryStore &store, ItemAction onPick, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_onPick(std::move(onPick))
    , m_model(new PanelModel(this))
    , m_keyMonitor(new KeyMonitor(this))
{
    m_panel = new FloatingPanel();
    m_panel->setFixedSize(int(panelWidth), int(panelHeight));
    m_panel->setMovableByWindowBackground(true);
    m_panel->setWindowTitle(QStringLiteral("Tavelko History"));
    connect(m_panel, &FloatingPanel::moved, this, &HistoryPanelController::windowDidMove);
    connect(m_panel, &FloatingPanel::resignedKey, this, &HistoryPanelController::windowDidResignKey);

    QPointer<HistoryPanelController> weak(this);
    auto *view = new HistoryView(store, *m_model, [weak](const ClipItem &item) {
        if (weak)
            weak->pick(item);
    });
    HistoryView::Services services;
    services.copy = [weak](const ClipItem &item) {
        if (weak)
            weak->copy(item);
    };
    services.togglePin = [&store](const ClipItem &item) { store.togglePin(item.id); };
    services.addToCanvas = [weak](const ClipItem &item) {
        if (weak && weak->m_services.addToCanvas)
            weak->m_services.addToCanvas(item);
    };
    view->setServices(std::move(services));
    auto *layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    roundCorners(m_panel, HistoryView::cornerRadius);
}

HistoryPanelController::~HistoryPanelController()
{
    // The shared controller may outlive the application object at exit, and with it every
    // widget; only while it exists is there a panel to delete.
    if (!QCoreApplication::instance())
        return;
    removeKeyMonitor();
    delete m_panel.data();
}

void HistoryPanelController::show()
{
    m_model->prepareForOpen();
    m_model->setSelection(initialSelection());
    const QPointF origin = savedPanelOrigin().value_or(defaultOrigin());

    rememberFocusedWindow();
    m_placing = true;
    setFrameOrigin(m_panel, origin);
    // On every desktop; set before each mapping, as the window manager drops it on a hide.
    m_panel->winId();
    platform().windowStates->setOnAllDesktops(m_panel->windowHandle(), true);
    m_panel->show();
    m_placing = false;
    m_panel->raise();
    m_panel->activateWindow();
    installKeyMonitor();
}

int HistoryPanelController::initialSelection() const
{
    const QList<ClipItem> rows = visibleItems(m_store, m_model->query());
    if (rows.size() < 2)
        return 0;
    // A pinned item that was picked again carries the newest date but stays in the pinned
    // group; the panel then opens on it.
    qsizetype newest = 0;
    for (qsizetype i = 1; i < rows.size(); ++i) {
        if (rows[i].date > rows[newest].date)
            newest = i;
    }
    return newest != 0 && rows[newest].pinned ? int(newest) : 0;
}

QPointF HistoryPanelController::defaultOrigin() const
{
    const auto screen = screenUnderMouse();
    const QRectF frame = screen ? screen->visibleFrame : QRectF();
    return {frame.center().x() - panelWidth / 2,
        frame.y() + frame.height() - panelHeight - topInset * frame.height()};
}

void HistoryPanelController::rememberFocusedWindow()
{
    // A re-opening keeps the window noted at the first opening, since the panel has the
    // keyboard by now.
    if (const std::optional<FocusWindow> focused = foreignFocusedWindow())
        m_returnFocus = focused;
}

void HistoryPanelController::toggle()
{
    if (m_panel->isVisible())
        close();
    else
        show();
}

void HistoryPanelController::close()
{
    removeKeyMonitor();
    const bool hadFocus = m_panel->isVisible() && m_panel->isActiveWindow();
    // Hiding takes the keyboard away from the panel, which must not count as the user leaving.
    m_hiding = true;
    m_panel->hide();
    m_hiding = false;
    // Hand the focus back only when the panel still held it; when the user clicked into
    // another window, that window keeps it.
    if (hadFocus && m_returnFocus)
        platform().windowFocus->requestFocus(m_returnFocus->id);
    m_returnFocus.reset();
    m_store.clearJustUnpinned();
    m_store.setClearedWhileAway(false);
}

void HistoryPanelController::pick(const ClipItem &item)
{
    if (m_closing)
        return;
    if (platform().accessibility->isTrusted()) {
        close();
        if (m_onPick)
            m_onPick(item);
        return;
    }
    // Without paste permission the item is only copied; the panel shows that for a moment.
    if (m_onPick)
        m_onPick(item);
    m_model->setCopiedID(item.id);
    m_closing = true;
    QPointer<HistoryPanelController> weak(this);
    platform().mainQueue->asyncAfter(pickCloseDelay, [weak] {
        if (!weak)
            return;
        weak->close();
        weak->m_model->setCopiedID(std::nullopt);
        weak->m_closing = false;
    });
}

void HistoryPanelController::copy(const ClipItem &item)
{
    m_store.writeToPasteboard(item);
    if (m_services.pasteboardWritten)
        m_services.pasteboardWritten();
    m_model->setCopiedID(item.id);
    QPointer<HistoryPanelController> weak(this);
    const QUuid id = item.id;
    platform().mainQueue->asyncAfter(copiedMarkDuration, [weak, id] {
        if (weak && weak->m_model->copiedID() == id)
            weak->m_model->setCopiedID(std::nullopt);
    });
}

void HistoryPanelController::installKeyMonitor()
{
    removeKeyMonitor();
    qApp->installEventFilter(m_keyMonitor);
}

void HistoryPanelController::removeKeyMonitor()
{
    // The monitor itself lives as long as the controller: Escape removes it from inside its
    // own filter.
    qApp->removeEventFilter(m_keyMonitor);
    // Composing is known only while the monitor sees the input method's events.
    m_keyMonitor->composing = false;
}

bool HistoryPanelController::handleKey(const QKeyEvent &event)
{
    if (!m_panel->isVisible())
        return false;
    // Every key belongs to an input method while it composes, Escape and Return included.
    if (m_keyMonitor->composing)
        return false;
    if (m_model->editingID()) {
        if (event.key() != Qt::Key_Escape)
            return false;
        m_model->setEditingID(std::nullopt);
        return true;
    }
    const QList<ClipItem> rows = visibleItems(m_store, m_model->query());
    const int selection = m_model->selection();
    const bool selectionValid = selection >= 0 && selection < rows.size();
    switch (event.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (selectionValid)
            pick(rows[selection]);
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Up:
        m_model->setSelectionFromKeys(true);
        m_model->setSelection(std::max(selection - 1, 0));
        return true;
    case Qt::Key_Down:
        m_model->setSelectionFromKeys(true);
        m_model->setSelection(std::min(selection + 1, std::max(int(rows.size()) - 1, 0)));
        return true;
    default:
        break;
    }
    if (!event.modifiers().testFlag(Qt::ControlModifier))
        return false;
    if (event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete)
        return handleDelete(event, rows);
    return handleCommandLetter(event, rows);
}

bool HistoryPanelController::handleCommandLetter(const QKeyEvent &event, const QList<ClipItem> &rows)
{
    const QString letter = commandKeyCharacter(keyEventFrom(event));
    if (letter != QLatin1String("p") && letter != QLatin1String("c") && letter != QLatin1String("e"))
        return false;
    // With text selected in the search field, Ctrl+C copies that text.
    if (letter == QLatin1String("c") && searchFieldHasSelection())
        return false;
    const int selection = m_model->selection();
    if (event.isAutoRepeat() || selection < 0 || selection >= rows.size())
        return true;
    const ClipItem &item = rows[selection];
    if (letter == QLatin1String("p")) {
        m_store.togglePin(item.id);
    } else if (letter == QLatin1String("c")) {
        copy(item);
    } else if (item.pinned && item.kind == ClipKind::Text) {
        m_model->setEditingID(item.id);
    }
    return true;
}

bool HistoryPanelController::handleDelete(const QKeyEvent &event, const QList<ClipItem> &rows)
{
    if (!m_model->query().isEmpty())
        return false;
    const int selection = m_model->selection();
    if (event.isAutoRepeat() || selection < 0 || selection >= rows.size())
        return true;
    const ClipItem &item = rows[selection];
    if (item.pinned) {
        platform().alerts->beep();
        return true;
    }
    m_store.deleteItem(item);
    const int remaining = int(visibleItems(m_store, m_model->query()).size());
    m_model->setSelection(std::max(0, std::min(selection, remaining - 1)));
    return true;
}

bool HistoryPanelController::searchFieldHasSelection() const
{
    const QWidget *focused = QApplication::focusWidget();
    if (const auto *line = qobject_cast<const QLineEdit *>(focused))
        return line->hasSelectedText();
    if (const auto *text = qobject_cast<const QTextEdit *>(focused))
        return text->textCursor().hasSelection();
    return false;
}

std::optional<QPointF> HistoryPanelController::savedPanelOrigin() const
{
    const auto stored = platform().defaults->stringValue(PanelKeys::panelOrigin);
    if (!stored)
        return std::nullopt;
    const QPointF origin = pointFromString(*stored);
    const auto screen = screenUnderMouse();
    if (!screen)
        return std::nullopt;
    // A place on another screen or beyond a changed resolution is skipped for this opening
    // but kept, for when the pointer is back where the panel fits.
    if (!screen->visibleFrame.contains(QRectF(origin, QSizeF(panelWidth, panelHeight))))
        return std::nullopt;
    return origin;
}

void HistoryPanelController::windowDidResignKey()
{
    if (!m_hiding && !m_model->editingID() && m_panel->isVisible())
        close();
}

void HistoryPanelController::windowDidMove()
{
    if (m_placing || !m_panel->isVisible())
        return;
    platform().defaults->setString(PanelKeys::panelOrigin, stringFromPoint(frameOrigin(m_panel)));
}

QString stringFromPoint(const QPointF &point)
{
    return QString::asprintf("{%g, %g}", point.x(), point.y());
}

QPointF pointFromString(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("[-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?"));
    double values[2] = {0, 0};
    auto matches = number.globalMatch(text);
    for (double &value : values) {
        if (!matches.hasNext())
            break;
        value = matches.next().captured().toDouble();
    }
    return {values[0], values[1]};
}
