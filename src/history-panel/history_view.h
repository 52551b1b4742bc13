#pragma once

#include "history-panel/clip_row_rules.h"
#include "history/clip_item.h"
#include "history/clipboard_monitor.h"

#include <QWidget>
#include <functional>
#include <optional>

class ClipRow;
class HistoryList;
class HistoryStore;
class PanelModel;
class PinEditor;
class QLabel;
class QLineEdit;
class QMenu;
class QStackedWidget;
class QVBoxLayout;

// The panel's whole content: search field, banners, the sectioned rows or an empty state,
// the key hints, and the pin editor over all of it. Keys are the controller's; this view
// turns pointer actions into calls on the store and the controller.
class HistoryView : public QWidget
{
    Q_OBJECT
public:
    using ItemAction = std::function<void(const ClipItem &)>;

    // What the row actions reach outside the store.
    struct Services
    {
        ItemAction copy;
        ItemAction togglePin;
        ItemAction addToCanvas;
        std::function<void()> openPastePrivacySettings;
        std::function<ClipboardMonitor::ReadAccess()> readAccess = &ClipboardMonitor::readAccess;
    };

    HistoryView(HistoryStore &store, PanelModel &model, ItemAction onPick, QWidget *parent = nullptr);

    void setServices(Services services) { m_services = std::move(services); }

    QLineEdit *searchField() const { return m_search; }
    HistoryList *list() const { return m_list; }
    // The widget of row i while it has one: rows are made only on screen and near it.
    ClipRow *row(int index) const;
    int rowCount() const;
    // Texts of the section headers and empty state as shown, for the accessibility tree and tests.
    QStringList sectionHeaders() const;
    QWidget *emptyState() const { return m_emptyState; }
    QWidget *readAccessBanner() const { return m_banner; }
    QLabel *overnightNote() const { return m_overnightNote; }
    QWidget *bottomBar() const { return m_bottomBar; }
    PinEditor *pinEditor() const { return m_pinEditor; }
    QWidget *pinEditorOverlay() const { return m_overlay; }

    void hoverRow(int index);
    void refreshForOpen();
    void neverSaveFrom(const QString &app);
    // The row's menu; the caller owns it.
    QMenu *contextMenu(const ClipItem &item);
    void runAction(RowAction action, const ClipItem &item);

    // The panel's corners; its window is cut to the same shape.
    static constexpr double cornerRadius = 26;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    class Overlay;

    QWidget *buildSearchField();
    QWidget *buildBanner();
    void rebuildRows();
    void rebuildBottomBar();
    void updateOverlay();
    void modelChanged();
    void storeChanged();
    void showStore();
    void selectionChanged();
    void scrollForOpen();

    HistoryStore &m_store;
    PanelModel &m_model;
    ItemAction m_onPick;
    Services m_services;
    bool m_canAutoPaste = false;
    ClipboardMonitor::ReadAccess m_readAccess = ClipboardMonitor::ReadAccess::Allowed;

    QLineEdit *m_search = nullptr;
    QWidget *m_banner = nullptr;
    QLabel *m_bannerText = nullptr;
    QLabel *m_overnightNote = nullptr;
    QStackedWidget *m_listOrEmpty = nullptr;
    HistoryList *m_list = nullptr;
    QWidget *m_emptyState = nullptr;
    QLabel *m_emptyHeading = nullptr;
    QLabel *m_emptyDetail = nullptr;
    QWidget *m_bottomBar = nullptr;
    QWidget *m_overlay = nullptr;
    PinEditor *m_pinEditor = nullptr;

    QList<ClipItem> m_shownItems;
    QString m_seenQuery;
    int m_seenOpenCount = -1;
    int m_seenSelection = 0;
    // The opening scroll waits for the panel's layout when it opens hidden.
    bool m_openingScrollPending = false;
};
