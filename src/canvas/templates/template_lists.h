#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>

struct CanvasItem;

// The hand-laid sample boards, each built around the anchor in build order.
namespace TemplateLists {

QList<CanvasItem> websiteMood(QPointF anchor);
QList<CanvasItem> moodBoard(QPointF anchor);
QList<CanvasItem> fontPairings(QPointF anchor);
QList<CanvasItem> compare(QPointF anchor);

QList<CanvasItem> projectBoard(QPointF anchor);
QList<CanvasItem> sprintPlanning(QPointF anchor);
QList<CanvasItem> userJourney(QPointF anchor);
QList<CanvasItem> storyboard(QPointF anchor);

QList<CanvasItem> brainstorm(QPointF anchor);
QList<CanvasItem> teamRoles(QPointF anchor);
QList<CanvasItem> retrospective(QPointF anchor);

QList<CanvasItem> siteMap(QPointF anchor);
QList<CanvasItem> systemArchitecture(QPointF anchor);
QList<CanvasItem> requestFlow(QPointF anchor);
QList<CanvasItem> modelBrief(QPointF anchor);
QList<CanvasItem> lightingStudy(QPointF anchor);

// The box of a mark from its x range and y range, in unit coordinates of the note.
inline QRectF span(qreal left, qreal right, qreal top, qreal bottom)
{
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

inline constexpr const char *grey = "#8A8A8E";
inline constexpr const char *accent = "#D08A5B";

} // namespace TemplateLists
