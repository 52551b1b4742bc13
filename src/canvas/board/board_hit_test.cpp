/*
 * Finds what lies under a board point by asking the scene's layers from the top down and returning
 * the first hit. Plugged-in probes get the point as it is, while the entry lists are searched at
 * the point less the scene's shift. When nothing answers, the default target, the empty board, is
 * returned.
 */
#include "canvas/board/board_hit_test.h"

namespace {

std::optional<HitTarget> topmost(
    const QList<BoardHitScene::Entry> &entries, QPointF point, QPointF shift, HitTarget::Layer layer)
{
    // Backwards, so that the entry drawn last wins where areas overlap.
    for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
        if (entry->area.contains(point - shift))
            return HitTarget {layer, entry->id, entry->part ? entry->part(point) : 0};
    }
    return std::nullopt;
}

} // namespace

HitTarget hitTest(const BoardHitScene &scene, QPointF point)
{
    using Layer = HitTarget::Layer;
    for (const BoardHitScene::Probe *probe :
        {&scene.overlays, &scene.actionBar, &scene.cropOverlay, &scene.selectionOverlay}) {
        if (*probe) {
            if (auto hit = (*probe)(point))
                return *hit;
        }
    }
    if (auto hit = topmost(scene.ink, point, scene.shift, Layer::Ink))
        return *hit;
    if (auto hit = topmost(scene.items, point, scene.shift, Layer::Item))
        return *hit;
    if (scene.arrows) {
        if (auto hit = scene.arrows(point))
            return *hit;
    }
    if (auto hit = topmost(scene.frames, point, scene.shift, Layer::Frame))
        return *hit;
    return HitTarget {};
}
