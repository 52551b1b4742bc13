#pragma once

#include "history-panel/clip_row_rules.h"
#include "history-panel/row_stack.h"
#include "history/clip_item.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QSet>
#include <optional>

class ClipRow;
class HistoryStore;
class SectionHeader;

// The scrolling list of history rows. Only the rows on screen, and a margin around them, have
// widgets; a bounded pool keeps them across scrolling, store changes and openings, so the cost
// follows what is shown rather than the length of the history. Pictures come from the store at
// the size their row shows them, decoded off the main thread; a row holds its picture's place
// until it arrives.
class HistoryList : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit HistoryList(HistoryStore &store, QWidget *parent = nullptr);

    // The rows to show, each with the title of the header above it (none for no header).
    void setRows(const QList<ClipItem> &items, const QList<std::optional<QString>> &titles);
    void setMarks(int selection, const std::optional<QUuid> &copiedID);
    // At each opening: relative dates as of now, and pictures that failed are tried again.
    void refreshForOpen();

    int rowCount() const { return int(m_items.size()); }
    const ClipItem &itemAt(int index) const { return m_items.at(index); }
    // The row showing that entry, or -1.
    int indexOf(const QUuid &id) const { return m_indexOf.value(id, -1); }
    int selection() const { return m_selection; }
    // Counts the calls of setRows, so what keeps per-row state knows when to look again.
    quint64 rowsGeneration() const { return m_rowsGeneration; }
    // The widget of a row while it has one (on screen or near it), else null.
    ClipRow *row(int index) const;
    // Where the row lies in the scrolled content, whose top is at scroll value 0.
    QRect rowGeometry(int index) const;
    // The header above the row in the scrolled content; empty when it has none.
    QRect headerGeometry(int index) const;
    // The row at that height of the scrolled content, counting its header as part of it; -1 between rows.
    int rowAt(int y) const;
    QStringList sectionHeaders() const;
    // The rows that have a section header above them, in order.
    const QList<int> &headerRows() const { return m_headerRows; }
    // Rows that have a widget, shown or pooled.
    int rowWidgetCount() const { return int(m_live.size()); }

    void scrollToRow(int index, bool centre);
    // The picture box of a picture row, in points.
    QSize pictureBox() const;

    static constexpr int sideMargin = 12;
    static constexpr int pooledRows = 40;

Q_SIGNALS:
    void rowClicked(const ClipItem &item);
    void rowHovered(int index);
    void rowAction(RowAction action, const ClipItem &item);
    void rowContextMenu(const ClipItem &item, const QPoint &globalPos);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    bool showsPictureBox(const ClipItem &item) const;
    int rowHeight(const ClipItem &item) const;
    // Heights of every row, then fitToViewport.
    void relayout();
    // The scroll range for the viewport's height, then the rows on screen.
    void fitToViewport();
    void placeRows();
    ClipRow *makeRow(const ClipItem &item);
    void dropRow(ClipRow *row);
    void poolRows(const QSet<QUuid> &shown);
    void pictureFinished(const QString &imageName, bool made);
    int rowWidth() const;

    HistoryStore &m_store;
    QList<ClipItem> m_items;
    QList<std::optional<QString>> m_titles;
    QHash<QUuid, int> m_indexOf;
    RowStack m_stack;
    QHash<QUuid, ClipRow *> m_live;
    QList<SectionHeader *> m_headers;
    QList<int> m_headerRows;
    QSet<QString> m_noPicture;
    int m_selection = 0;
    std::optional<QUuid> m_copiedID;
    quint64 m_rowsGeneration = 0;
    // Row heights by look (kind, picture box, name tag, monospaced title), measured once.
    mutable QHash<int, int> m_heights;
};
