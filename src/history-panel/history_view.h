#pragma once

#include "app/clip_item.h"

#include <QWidget>
#include <functional>

class HistoryStore;
class PanelModel;
class QLineEdit;
class QListWidget;

// The panel's content: the search field over the visible rows. Rows show their titles.
class HistoryView : public QWidget
{
    Q_OBJECT
public:
    HistoryView(HistoryStore &store, PanelModel &model, std::function<void(const ClipItem &)> onPick,
        QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_search; }
    QListWidget *list() const { return m_list; }

private:
    void reload();
    void modelChanged();

    HistoryStore &m_store;
    PanelModel &m_model;
    std::function<void(const ClipItem &)> m_onPick;
    QLineEdit *m_search = nullptr;
    QListWidget *m_list = nullptr;
    QList<ClipItem> m_rows;
    int m_seenOpenCount = -1;
};
