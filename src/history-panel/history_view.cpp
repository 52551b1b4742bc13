/*
 * Builds the history panel's widgets once, then keeps them in step with two sources: the model,
 * which holds query, selection, copied mark and edited item, and the store, which holds the items.
 * Both signal a bare "changed", so modelChanged compares the model with the values last seen to
 * find out what to redo. An increased open count triggers the full path: per-opening state, rows,
 * overlay, then the opening scroll. Pointer actions on rows go the other way, through runAction
 * into the store, the model or the services. The pin editor is never opened directly; it follows
 * the model's edited item.
 */
#include "history-panel/history_view.h"

#include "history-panel/clip_row.h"
#include "history-panel/history_list.h"
#include "history-panel/history_view_rules.h"
#include "history-panel/panel_model.h"
#include "history-panel/pin_editor.h"
#include "history-panel/visible_list.h"
#include "history/history_store.h"
#include "history/key_chord_text.h"
#include "history/shortcut.h"
#include "platform/accessibility_trust.h"
#include "platform/key_positions.h"
#include "platform/platform.h"
#include "platform/symbol_images.h"
#include "ui/glass_surface.h"
#include "ui/key_hint.h"
#include "ui/shape_background.h"
#include "ui/surface_shape.h"
#include "ui/text_styles.h"
#include "ui/window_utils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {
constexpr double searchFillOpacity = 0.25;
constexpr double bannerRadius = 12;
constexpr double bannerFillOpacity = 0.12;
constexpr double noteOpacity = 0.78;
constexpr double dimOpacity = 0.45;
const QColor orange = QColor::fromRgbF(1.0f, 0.58f, 0.0f);

QLabel *textLabel(const QString &text, double size, QFont::Weight weight = QFont::Normal)
{
    auto *label = new QLabel(text);
    label->setFont(systemFont(size, weight));
    // QLabel guesses the format by default, so text that looks like markup would be rendered as
    // rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

// The layout makes the wrapper the child's parent. The margins lie outside the child, so a
// background the child paints does not reach into them.
QWidget *padded(QWidget *child, int left, int top, int right, int bottom)
{
    auto *wrapper = new QWidget();
    auto *layout = new QVBoxLayout(wrapper);
    layout->setContentsMargins(left, top, right, bottom);
    layout->addWidget(child);
    return wrapper;
}

} // namespace

// The dimmed frame under the pin editor; a click on it cancels the edit.
class HistoryView::Overlay : public QWidget
{
public:
    Overlay(std::function<void()> onDismiss, QWidget *parent)
        : QWidget(parent)
        , m_onDismiss(std::move(onDismiss))
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // The temporary painter ends with this statement, before the paint event returns, as Qt
        // requires.
        QPainter(this).fillRect(rect(), QColor::fromRgbF(0, 0, 0, dimOpacity));
    }
    // The callback can lead to updateOverlay replacing this very widget while the handler is still
    // running, which is why the overlay is removed there with deleteLater.
    void mousePressEvent(QMouseEvent *) override { m_onDismiss(); }

private:
    std::function<void()> m_onDismiss;
};

// Only the structure is made here. Rows, banner text and key hints stay empty until the first
// opening fills them. The build functions come before the connections because they create
// m_search.
HistoryView::HistoryView(HistoryStore &store, PanelModel &model, ItemAction onPick, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_model(model)
    , m_onPick(std::move(onPick))
{
    auto *content = new QWidget();
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(buildSearchField());
    stack->addWidget(buildBanner());

    m_overnightNote = textLabel(overnightNoteText, 11);
    QColor noteColor = palette().color(QPalette::WindowText);
    noteColor.setAlphaF(noteOpacity);
    setTextColor(m_overnightNote, noteColor);
    m_overnightNote->setContentsMargins(18, 0, 18, 6);
    stack->addWidget(m_overnightNote);

    m_list = new HistoryList(m_store);
    connect(m_list, &HistoryList::rowClicked, this, [this](const ClipItem &item) {
        if (m_onPick)
            m_onPick(item);
    });
    connect(m_list, &HistoryList::rowHovered, this, &HistoryView::hoverRow);
    connect(m_list, &HistoryList::rowAction, this, &HistoryView::runAction);
    connect(m_list, &HistoryList::rowContextMenu, this, [this](const ClipItem &item, const QPoint &at) {
        QMenu *menu = contextMenu(item);
        // popup returns at once, so the menu has to outlive this lambda; contextMenu leaves
        // ownership to the caller, and the attribute settles it by deleting the menu on close.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(at);
    });

    m_emptyState = new QWidget();
    auto *empty = new QVBoxLayout(m_emptyState);
    empty->setSpacing(8);
    empty->addStretch(1);
    auto *emptySymbol = symbolLabel(QStringLiteral("doc.on.clipboard"), 28);
    setSecondaryStyle(emptySymbol);
    m_emptyHeading = textLabel(QString(), 13, QFont::Medium);
    m_emptyDetail = textLabel(QString(), 12);
    setSecondaryStyle(m_emptyDetail);
    for (QLabel *label : {emptySymbol, m_emptyHeading, m_emptyDetail}) {
        label->setAlignment(Qt::AlignCenter);
        empty->addWidget(label);
    }
    empty->addStretch(1);

    m_listOrEmpty = new QStackedWidget();
    m_listOrEmpty->addWidget(m_list);
    m_listOrEmpty->addWidget(m_emptyState);
    // The stretch of 1 gives the list or empty state all the height that the search field, notes
    // and bottom bar leave over.
    stack->addWidget(m_listOrEmpty, 1);

    m_bottomBar = new QWidget();
    stack->addWidget(m_bottomBar);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(glassSurface(content, SurfaceShape::roundedRectangle(cornerRadius)));

    // textEdited fires for the user's edits only, so the setText calls in modelChanged do not come
    // back here as new queries.
    connect(m_search, &QLineEdit::textEdited, &m_model, &PanelModel::setQuery);
    connect(&m_model, &PanelModel::changed, this, &HistoryView::modelChanged);
    connect(&m_store, &HistoryStore::changed, this, &HistoryView::storeChanged);

    // Starting from the model's present values keeps the first signal from looking like a change.
    // With an open count of 3 here, signals at 3 are ordinary updates and 4 is an opening.
    m_seenQuery = m_model.query();
    m_seenSelection = m_model.selection();
    // The content is built at each opening.
    m_seenOpenCount = m_model.openCount();
}

QWidget *HistoryView::buildSearchField()
{
    auto *capsule
        = new ShapeBackground(SurfaceShape::capsule(), QColor::fromRgbF(0, 0, 0, searchFillOpacity));
    auto *row = new QHBoxLayout(capsule);
    row->setContentsMargins(12, 9, 12, 9);
    row->setSpacing(8);
    auto *glass = symbolLabel(QStringLiteral("magnifyingglass"), 13);
    setSecondaryStyle(glass);
    m_search = new QLineEdit();
    m_search->setFrame(false);
    m_search->setPlaceholderText(QStringLiteral("Search your clipboard"));
    m_search->setFont(systemFont(14));
    QPalette clear = m_search->palette();
    // The line edit would otherwise paint its own background over the capsule's fill.
    clear.setColor(QPalette::Base, Qt::transparent);
    m_search->setPalette(clear);
    row->addWidget(glass);
    row->addWidget(m_search, 1);
    return padded(capsule, 12, 12, 12, 8);
}

QWidget *HistoryView::buildBanner()
{
    QColor fill = orange;
    fill.setAlphaF(bannerFillOpacity);
    auto *box = new ShapeBackground(SurfaceShape::roundedRectangle(bannerRadius), fill);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);
    auto *hand = symbolLabel(QStringLiteral("hand.raised.fill"), 14);
    setTextColor(hand, orange);
    m_bannerText = textLabel(QString(), 12);
    m_bannerText->setWordWrap(true);
    auto *open = new QPushButton(QStringLiteral("Open"));
    // A click on the button leaves the keyboard focus in the search field.
    open->setFocusPolicy(Qt::NoFocus);
    connect(open, &QPushButton::clicked, this, [this] {
        if (m_services.openPastePrivacySettings)
            m_services.openPastePrivacySettings();
    });
    row->addWidget(hand);
    row->addWidget(m_bannerText, 1);
    row->addWidget(open);
    // The member is the padded wrapper, not the box, so hiding the banner removes its margins as
    // well.
    m_banner = padded(box, 12, 0, 12, 4);
    return m_banner;
}

QStringList HistoryView::sectionHeaders() const
{
    return m_list->sectionHeaders();
}

ClipRow *HistoryView::row(int index) const
{
    return m_list->row(index);
}

int HistoryView::rowCount() const
{
    return m_list->rowCount();
}

// Reads again what can change while the panel is closed: paste permission, read access, the pause
// state and the shortcut. The permission must be read before rebuildBottomBar, which picks "paste"
// or "copy" from it.
void HistoryView::refreshForOpen()
{
    m_search->setFocus();
    m_canAutoPaste = platform().accessibility->isTrusted();
    // The relative dates are as of this opening.
    m_list->refreshForOpen();
    // Without a readAccess service the access counts as allowed.
    m_readAccess = m_services.readAccess ? m_services.readAccess() : ClipboardMonitor::ReadAccess::Allowed;
    const std::optional<QString> banner = readAccessBannerText(m_readAccess);
    m_bannerText->setText(banner.value_or(QString()));
    m_banner->setVisible(banner.has_value());
    rebuildBottomBar();
}

void HistoryView::rebuildBottomBar()
{
    // A widget takes a new layout only once the old one is gone, and deleting a layout leaves its
    // widgets alive, so those go separately. Only direct children are listed: the labels inside
    // "paused" die with their parent and would otherwise be deleted twice.
    delete m_bottomBar->layout();
    qDeleteAll(m_bottomBar->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly));
    m_bottomBar->setFont(systemFont(11));
    setSecondaryStyle(m_bottomBar);
    auto *bar = new QHBoxLayout(m_bottomBar);
    bar->setContentsMargins(16, 11, 16, 11);
    bar->setSpacing(10);
    bar->addWidget(new KeyHint(keyChordText({}, MacKeyCode::Return),
        m_canAutoPaste ? QStringLiteral("paste") : QStringLiteral("copy")));
    if (ClipboardMonitor::isPaused()) {
        auto *paused = new QWidget();
        paused->setObjectName(QStringLiteral("paused"));
        auto *pausedRow = new QHBoxLayout(paused);
        pausedRow->setContentsMargins(0, 0, 0, 0);
        pausedRow->setSpacing(4);
        auto *symbol = symbolLabel(QStringLiteral("pause.circle.fill"), 11);
        auto *title = textLabel(QStringLiteral("Paused"), 11);
        for (QLabel *label : {symbol, title}) {
            setTextColor(label, orange);
            pausedRow->addWidget(label);
        }
        bar->addWidget(paused);
    }
    bar->addStretch(1);
    // On macOS, Qt's ControlModifier means the Command key.
    bar->addWidget(new KeyHint(keyChordText(Qt::ControlModifier, MacKeyCode::P), QStringLiteral("pin")));
    bar->addWidget(new KeyHint(Shortcut::load(Shortcut::Slot::History).text(), QStringLiteral("close")));
}

// Skipping the update is sound only because modelChanged calls showStore for each new open count.
void HistoryView::storeChanged()
{
    // A hidden panel shows the store as of its next opening.
    if (isVisible())
        showStore();
}

// The overlay is checked too, because the item being edited may have just left the store.
void HistoryView::showStore()
{
    m_overnightNote->setVisible(m_store.clearedWhileAway());
    rebuildRows();
    updateOverlay();
}

// Heading, detail and page are set before the early return, so they follow the query even when the
// list is the same one. That test compares storage, not contents: an equal list built afresh still
// goes through setRows.
void HistoryView::rebuildRows()
{
    const QList<ClipItem> items = visibleItems(m_store, m_model.query());
    const EmptyStateTexts empty = emptyStateTexts(m_model.query());
    m_emptyHeading->setText(empty.heading);
    m_emptyDetail->setText(empty.detail.value_or(QString()));
    m_emptyDetail->setVisible(empty.detail.has_value());
    m_listOrEmpty->setCurrentWidget(items.isEmpty() ? m_emptyState : static_cast<QWidget *>(m_list));

    // The memoised list comes back as the same list while nothing changed.
    if (items.isSharedWith(m_shownItems))
        return;
    m_shownItems = items;
    auto inGroup = [this](const ClipItem &item) { return isInPinnedGroup(m_store, item); };
    const bool hasPinnedGroup = std::any_of(items.begin(), items.end(), inGroup);
    QList<std::optional<QString>> titles(items.size());
    // Only the first row and the first pinned row can carry a header.
    if (hasPinnedGroup) {
        // A title at row 0 does not end the search, a later one does. With headers at rows 0 and 3
        // the loop stops at 3, and the rows after it keep their empty titles.
        for (int i = 0; i < items.size(); ++i) {
            titles[i] = sectionTitle(items, i, inGroup, hasPinnedGroup);
            if (titles[i] && i > 0)
                break;
        }
    }
    // Rows first: the marks announce the selection at its place among the new rows.
    m_list->setRows(items, titles);
    m_list->setMarks(m_model.selection(), m_model.copiedID());
}

void HistoryView::modelChanged()
{
    if (m_model.openCount() != m_seenOpenCount) {
        // The early return below skips the ordinary comparisons, so all the seen values are
        // brought up to date here; otherwise the next signal would treat the opening's query or
        // selection as a fresh change.
        m_seenOpenCount = m_model.openCount();
        m_seenQuery = m_model.query();
        m_seenSelection = m_model.selection();
        if (m_search->text() != m_model.query())
            m_search->setText(m_model.query());
        refreshForOpen();
        showStore();
        // Comes last because it needs the row count of the new rows.
        scrollForOpen();
        return;
    }
    if (m_model.query() != m_seenQuery) {
        // Stored before the selection is reset: if setSelection signals a change, this function is
        // entered again and must not take the query for new a second time.
        m_seenQuery = m_model.query();
        // While the user types, the field already holds this text. Setting it anyway would move
        // the cursor to the end and clear the undo history.
        if (m_search->text() != m_model.query())
            m_search->setText(m_model.query());
        // The rows go first, since selectionChanged looks the selection up in m_shownItems and
        // must find the new list there.
        rebuildRows();
        m_model.setSelection(0);
    }
    if (m_model.selection() != m_seenSelection) {
        m_seenSelection = m_model.selection();
        selectionChanged();
    }
    m_list->setMarks(m_model.selection(), m_model.copiedID());
    updateOverlay();
}

void HistoryView::selectionChanged()
{
    const int s = m_model.selection();
    // With no matching items the selection is still 0, which is then out of range.
    const bool inList = s >= 0 && s < m_shownItems.size();
    // The copied mark lasts only while the selection stays on the copied item. It is compared by
    // id, so a mere shift of rows does not clear it.
    if (m_model.copiedID() && inList && m_shownItems[s].id != *m_model.copiedID())
        m_model.setCopiedID(std::nullopt);
    // Only keyboard moves scroll; scrolling for a hover would shift the rows under the pointer.
    if (m_model.selectionFromKeys() && inList)
        m_list->scrollToRow(s, false);
}

void HistoryView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The widget already counts as visible here, so scrollForOpen goes through and clears the
    // flag; later show events do not scroll again.
    if (m_openingScrollPending)
        scrollForOpen();
}

void HistoryView::scrollForOpen()
{
    m_openingScrollPending = !isVisible();
    if (m_openingScrollPending)
        return;
    if (const std::optional<OpeningScroll> scroll = openingScroll(m_model.selection(), m_list->rowCount()))
        m_list->scrollToRow(scroll->row, scroll->centre);
}

void HistoryView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The overlay is in no layout, so its size must be kept by hand.
    if (m_overlay)
        m_overlay->setGeometry(rect());
}

void HistoryView::hoverRow(int index)
{
    if (!hoverSelects(mouseLocation(), m_model.mouseAtOpen(), m_model.selection(), index))
        return;
    // Set before the selection, because the change leads to selectionChanged, which reads this
    // flag and would scroll if it still held true from a key press.
    m_model.setSelectionFromKeys(false);
    m_model.setSelection(index);
}

// The app joins the ignored list for later copies, and the store is told to delete its unpinned
// items already there.
void HistoryView::neverSaveFrom(const QString &app)
{
    ClipboardMonitor::setIgnoredApps(ignoredAppsAdding(ClipboardMonitor::ignoredApps(), app));
    m_store.deleteUnpinned(app);
}

QMenu *HistoryView::contextMenu(const ClipItem &item)
{
    auto *menu = new QMenu(this);
    for (const ContextMenuEntry &entry : contextMenuEntries(item)) {
        const RowAction action = entry.action;
        // The item is captured by value: the menu stays open after this call, and the caller's
        // reference may be gone when an entry is chosen.
        menu->addAction(entry.title, this, [this, action, item] { runAction(action, item); });
        if (entry.dividerAfter)
            menu->addSeparator();
    }
    return menu;
}

// Serves both the rows' own actions and the context menu. An action whose service is not set does
// nothing.
void HistoryView::runAction(RowAction action, const ClipItem &item)
{
    switch (action) {
    case RowAction::NeverSaveFrom:
        if (item.sourceApp)
            neverSaveFrom(*item.sourceApp);
        break;
    case RowAction::Copy:
        if (m_services.copy)
            m_services.copy(item);
        break;
    case RowAction::AddToCanvas:
        if (m_services.addToCanvas)
            m_services.addToCanvas(item);
        break;
    case RowAction::Edit:
        // Only the model is changed; its signal brings updateOverlay to open the editor.
        m_model.setEditingID(item.id);
        break;
    case RowAction::TogglePin:
        if (m_services.togglePin)
            m_services.togglePin(item);
        break;
    case RowAction::Delete:
        m_store.deleteItem(item);
        break;
    }
}

void HistoryView::updateOverlay()
{
    const std::optional<QUuid> &id = m_model.editingID();
    // The index is -1 both when nothing is being edited and when the edited item is no longer in
    // the store, so either case closes the editor.
    const qsizetype index = id ? m_store.indexOf(*id) : -1;
    const bool applies = index >= 0;
    // This runs on every model change, even a hover, so an editor already open for the item is
    // kept along with what has been typed in it.
    if (applies && m_pinEditor && m_pinEditor->property("itemID").toUuid() == *id)
        return;
    // The edit may end inside one of the overlay's own event handlers.
    if (m_overlay) {
        m_overlay->hide();
        m_overlay->deleteLater();
    }
    m_overlay = nullptr;
    m_pinEditor = nullptr;
    if (!applies)
        return;

    m_overlay = new Overlay([this] { m_model.setEditingID(std::nullopt); }, this);
    // A copy, because id refers to the model's own value, which changes before the callbacks are
    // done with it.
    const QUuid itemID = *id;
    m_pinEditor = new PinEditor(
        m_store.items()[index],
        [this, itemID](const QString &text, const QString &name, const std::optional<QString> &color) {
            // The store may signal during this call while the item is still being edited; the
            // editor then stays, and the next line closes it.
            m_store.updatePin(itemID, text, name, color);
            m_model.setEditingID(std::nullopt);
        },
        [this] { m_model.setEditingID(std::nullopt); }, m_overlay);
    m_pinEditor->setProperty("itemID", itemID);
    auto *layout = new QVBoxLayout(m_overlay);
    layout->setContentsMargins(16, 16, 16, 16);
    // The editor keeps its preferred height in the middle, leaving overlay above and below it to
    // take the cancelling click.
    layout->addWidget(m_pinEditor, 0, Qt::AlignVCenter);
    m_overlay->setGeometry(rect());
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    m_overlay->show();
    m_overlay->raise();
}
