#pragma once

#include "canvas/model/canvas_item.h"

#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>
#include <optional>

class CanvasStore;
class CanvasViewport;
class QAbstractButton;

// What the bar offers for a selection: an arrow between exactly two selected non-arrow items,
// from the one drawn first; Ungroup when the selection is one group, else Group.
struct MultiSelectChoices
{
    std::optional<std::pair<QUuid, QUuid>> connect;
    bool ungroup = false;

    bool operator==(const MultiSelectChoices &) const = default;
};
MultiSelectChoices multiSelectChoices(
    const QList<CanvasItem> &items, const QSet<QUuid> &selected, bool oneGroup);

// The bar over a selection of two or more items: connect, tidy up, group or ungroup, put on
// a dorel and delete.
class MultiSelectBar : public QWidget
{
    Q_OBJECT
public:
    MultiSelectBar(CanvasStore *store, CanvasViewport *viewport, QWidget *parent = nullptr);

    QList<QAbstractButton *> buttons() const;

private:
    void rebuild();

    QPointer<CanvasStore> m_store;
    QPointer<CanvasViewport> m_viewport;
    std::optional<MultiSelectChoices> m_shown;
    // What the choices were last worked out from.
    QList<CanvasItem> m_seenItems;
    QSet<QUuid> m_seenSelection;
};
