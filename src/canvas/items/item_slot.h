#pragma once

#include "canvas/model/canvas_item.h"

#include <QRectF>
#include <QString>

// What the board knows of one laid-out item at one update. A slot equal to the previous one
// keeps its rendering; anything else is drawn again.
struct ItemSlot
{
    // Everything outside the item record that the look of a non-live item depends on.
    struct Key
    {
        QRectF rect; // canvas units
        double zoom = 1;
        bool light = false;
        bool editingAny = false;
        bool drawingAny = false;
        bool croppingAny = false;
        bool zoomedAny = false;
        bool crowded = false;

        // Exact: a NaN number equals nothing, so such a key is drawn at every update.
        bool operator==(const Key &other) const;
    };

    CanvasItem item;
    Key key;
    // The user is acting on the item: it follows every change, so it never compares equal.
    bool live = false;
    // Feeds only the accessibility state.
    bool selected = false;

    bool operator==(const ItemSlot &other) const;
};

// What a screen reader says for the item.
QString accessibilityLabel(const CanvasItem &item);
