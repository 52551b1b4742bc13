#include "history-panel/history_view.h"

#include "app/history_store.h"
#include "history-panel/glass_surface.h"
#include "history-panel/panel_model.h"
#include "history-panel/visible_list.h"

#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace {
constexpr double cornerRadius = 26;
constexpr int padding = 12;
} // namespace

HistoryView::HistoryView(
    HistoryStore &store, PanelModel &model, std::function<void(const ClipItem &)> onPick, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_model(model)
    , m_onPick(std::move(onPick))
{
    auto *content = new QWidget();
    m_search = new QLineEdit(content);
    m_search->setPlaceholderText(QStringLiteral("Search"));
    m_search->setFrame(false);
    m_list = new QListWidget(content);
    // The search field keeps the keyboard; the panel's keys move the selection.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setAttribute(Qt::WA_TranslucentBackground);
    m_list->viewport()->setAutoFillBackground(false);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(padding, padding, padding, padding);
    contentLayout->addWidget(m_search);
    contentLayout->addWidget(m_list);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(glassSurface(content, SurfaceShape::roundedRectangle(cornerRadius)));

    connect(m_search, &QLineEdit::textEdited, &m_model, &PanelModel::setQuery);
    connect(&m_model, &PanelModel::changed, this, &HistoryView::modelChanged);
    connect(&m_store, &HistoryStore::changed, this, &HistoryView::reload);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int row = m_list->row(item);
        if (row >= 0 && row < m_rows.size() && m_onPick)
            m_onPick(m_rows[row]);
    });
    reload();
}

void HistoryView::modelChanged()
{
    if (m_model.openCount() != m_seenOpenCount) {
        m_seenOpenCount = m_model.openCount();
        m_search->setFocus();
    }
    if (m_search->text() != m_model.query())
        m_search->setText(m_model.query());
    reload();
}

void HistoryView::reload()
{
    m_rows = visibleItems(m_store, m_model.query());
    m_list->clear();
    for (const ClipItem &item : m_rows)
        m_list->addItem(item.label.value_or(item.preview()).section(QLatin1Char('\n'), 0, 0));
    if (m_model.selection() >= 0 && m_model.selection() < m_rows.size()) {
        m_list->setCurrentRow(m_model.selection());
        if (m_model.selectionFromKeys())
            m_list->scrollToItem(m_list->currentItem());
    }
}
