#pragma once

#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QUuid>
#include <functional>
#include <optional>

// What a pointer event on the board reaches, in the precedence of the board's layers.
struct HitTarget
{
    enum class Layer {
        Overlay, // a hit-taking floating overlay
        ActionBar,
        CropOverlay,
        SelectionOverlay,
        Ink,
        Item,
        Arrow,
        Frame,
        Board, // the empty board
    };

    Layer layer = Layer::Board;
    std::optional<QUuid> id;
    // Which part of an overlay: a handle, a button; the plugging layer's own numbering.
    int part = 0;

    bool operator==(const HitTarget &) const = default;
};

// The laid-out items with their hit areas in board points, and the slots later layers plug in.
struct BoardHitScene
{
    struct Entry
    {
        QUuid id;
        QPainterPath area;
        // The painted target inside the item under a point (its resize grip, a note's buttons);
        // 0 for the item. Asked only of the topmost item there, so a covered grip takes nothing.
        std::function<int(QPointF)> part = {};
    };
    using Probe = std::function<std::optional<HitTarget>(QPointF)>;

    // How far the board moved since the areas were made: a point is looked for at point - shift.
    QPointF shift;
    // Each in drawing order (the later entry on top).
    QList<Entry> frames;
    QList<Entry> items;
    QList<Entry> ink;
    Probe overlays;
    Probe actionBar;
    Probe cropOverlay;
    Probe selectionOverlay;
    Probe arrows;
};

HitTarget hitTest(const BoardHitScene &scene, QPointF point);
