#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QList>
#include <QUuid>

class HistoryList;

// The list's accessible children are its rows, each section header standing just before the
// row it heads. Headers are few, so the walk is short.
struct HistoryListChild
{
    int row = 0;
    bool header = false;

    bool operator==(const HistoryListChild &) const = default;
};
HistoryListChild historyListChild(int position, const QList<int> &headerRows);
int historyListPosition(const HistoryListChild &child, const QList<int> &headerRows);

// The history list as assistive tools see it: one element per entry, whether or not the entry
// has a row widget at the moment, with its name, state and actions taken from the entry. The
// list makes widgets only near the screen, so the tree cannot follow the widgets.
class HistoryListAccessible : public QAccessibleWidget
{
public:
    explicit HistoryListAccessible(HistoryList *list);
    ~HistoryListAccessible() override;

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;

    // Installs the factory that gives every HistoryList this interface.
    static void install();

private:
    HistoryList *list() const;
    // Forgets the elements of entries that left the list.
    void prune() const;

    // Elements by the id of their row, made when first asked for; headers apart from rows.
    mutable QHash<QUuid, QAccessible::Id> m_rows;
    mutable QHash<QUuid, QAccessible::Id> m_headers;
    mutable quint64 m_seenGeneration = 0;
};
