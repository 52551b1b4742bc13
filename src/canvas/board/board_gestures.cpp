/*
 * Turns taps, pan drags and pinches on the empty board into changes of the viewport and the store.
 * A pan or pinch records the view value it began with at its first change, derives later steps
 * from that value, and commits the view once at its end. An end without a recorded start does
 * nothing.
 */
#include "canvas/board/board_gestures.h"

#include "canvas/board/canvas_viewport.h"
#include "canvas/model/canvas_store.h"

BoardGestures::BoardGestures(CanvasStore *store, CanvasViewport *viewport)
    : m_store(store)
    , m_viewport(viewport)
{
}

void BoardGestures::boardTapped(QPointF point)
{
    if (!m_store || !m_viewport)
        return;
    m_store->setEditingID(std::nullopt);
    m_store->setDrawingNoteID(std::nullopt);
    m_store->erasing = false;
    m_viewport->dropImageZoom();
    m_store->setSelectedIDs({});
    if (m_viewport->placingText()) {
        m_viewport->setPlacingText(false);
        m_store->startText(m_viewport->view().toCanvas(point));
    }
}

QString BoardGestures::boardMenuTitle() const
{
    return m_viewport && m_viewport->focus() ? QStringLiteral("Show Controls")
                                             : QStringLiteral("Hide Distractions");
}

void BoardGestures::toggleFocusFromMenu()
{
    if (m_viewport)
        m_viewport->setFocus(!m_viewport->focus(), false);
}

void BoardGestures::panChanged(QSizeF translation)
{
    if (!m_viewport)
        return;
    if (!m_panStart) {
        m_viewport->dropImageZoom();
        m_panStart = m_viewport->pan();
    }
    // `translation` counts from the start of the drag, so it is added to the pan recorded then:
    // from a pan of 10, translations of 5 and then 8 give 15 and then 18, not 23.
    m_viewport->setPan(*m_panStart + translation);
}

void BoardGestures::panEnded()
{
    if (!m_panStart)
        return;
    m_panStart.reset();
    commitView();
}

void BoardGestures::pinchChanged(double magnification, QPointF anchor)
{
    if (!m_viewport)
        return;
    m_viewport->dropImageZoom();
    if (!m_pinchStart)
        m_pinchStart = m_viewport->zoom();
    m_viewport->zoom(*m_pinchStart * magnification, anchor);
}

void BoardGestures::pinchEnded()
{
    if (!m_pinchStart)
        return;
    m_pinchStart.reset();
    commitView();
}

void BoardGestures::commitView()
{
    if (m_viewport)
        m_viewport->commit();
}
