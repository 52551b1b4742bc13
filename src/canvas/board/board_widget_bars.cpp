// The child widgets the board keeps over what they belong to: item editors and the floating bars.
#include "canvas/board/board_widget.h"

#include "canvas/board/canvas_action_bar.h"
#include "canvas/board/canvas_viewport.h"
#include "canvas/board/crop_bar.h"
#include "canvas/board/crop_overlay.h"
#include "canvas/board/note_pen_row.h"
#include "canvas/model/canvas_colors.h"
#include "canvas/model/canvas_store.h"
#include "ui/hover_name.h"

void BoardWidget::setItemEditor(const QUuid &id, QWidget *editor)
{
    if (editor)
        m_editors.insert(id, editor);
    else
        m_editors.remove(id);
    placeEditors();
}

void BoardWidget::placeEditors()
{
    const ViewState view = drawnView();
    for (auto it = m_editors.begin(); it != m_editors.end();) {
        if (!it.value()) {
            it = m_editors.erase(it);
            continue;
        }
        const CanvasItem *item = m_state.find(it.key());
        it.value()->setVisible(item != nullptr);
        if (item)
            it.value()->setGeometry(view.toView(shownRect(m_state, *item)).toAlignedRect());
        ++it;
    }
}

void BoardWidget::placeBars()
{
    const auto drop = [](auto &bar) {
        if (!bar)
            return;
        bar->hide();
        bar->deleteLater();
        bar = nullptr;
    };
    const ViewState view = drawnView();
    if (m_cropItem && m_store) {
        if (!m_cropBar) {
            m_cropBar = new CropBar(m_store, this);
            m_cropBar->show();
        }
        const QPointF centre = CropOverlay::barCentre(view.toView(m_state.cropFrame), m_state.size);
        m_cropBar->move((centre - QPointF(m_cropBar->width() / 2.0, m_cropBar->height() / 2.0)).toPoint());
        m_cropBar->raise();
    } else {
        drop(m_cropBar);
    }

    // The drawn-on note's pen row, beside it and kept on the board.
    const CanvasItem *drawn = m_state.drawingNoteID ? m_state.find(*m_state.drawingNoteID) : nullptr;
    if (drawn && m_store) {
        if (!m_penRow) {
            m_penRow = new NotePenRow(m_store, this);
            m_penRow->show();
        }
        const bool solid = drawn->fill == QLatin1String("solid");
        const QRectF note = view.toView(shownRect(m_state, *drawn));
        m_penRow->setNote(drawn->id, stickyColors(drawn->color, solid, m_state.light), solid,
            NotePenRow::offeredWidth(note, m_state.size.width()));
        m_penRow->move(NotePenRow::placement(note, m_state.size, m_penRow->capsuleSize()));
        m_penRow->raise();
    } else {
        drop(m_penRow);
    }

    const std::optional<CanvasItem> item = actionBarItem(m_state);
    if (!item || !m_store || (m_actionBar && m_actionBar->itemID() != item->id))
        drop(m_actionBar);
    if (!item || !m_store)
        return;
    if (m_actionBar) {
        // Updated in place, so that what the bar holds survives the store's changes.
        m_actionBar->setItem(*item);
    } else {
        m_actionBar = new CanvasActionBar(*item, m_store, m_viewport, this);
        m_actionBar->show();
    }
    const std::optional<QRectF> ends = item->isArrow() ? m_store->arrowBounds(*item) : std::nullopt;
    const QRectF anchor = ends.value_or(item->rect());
    // A bar drawn wider than its kind is assumed to be (a text box's, with a long font name) is
    // scaled and kept inside the board by what it draws.
    const double barWidth = std::max(CanvasActionBar::barSize(*item).width(), m_actionBar->naturalWidth());
    const ActionBarPlacement placement = actionBarPlacement(
        m_state, *item, barWidth,
        [&](double scale) {
            return CanvasActionBar::barPosition(*item, anchor, view, m_state.size, scale, barWidth);
        },
        ends);
    m_actionBar->setProperty(HoverName::aboveProperty, placement.above);
    m_actionBar->setScale(placement.scale);
    m_actionBar->move(
        (QPointF(placement.x, placement.y) - QPointF(m_actionBar->width() / 2.0, m_actionBar->height() / 2.0))
            .toPoint());
    m_actionBar->raise();
}
