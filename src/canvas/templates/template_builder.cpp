/*
 * Turns a template into its list of canvas items by calling the one list function for its case and
 * passing the anchor on unchanged.
 */
#include "canvas/model/canvas_item.h"
#include "canvas/templates/canvas_template.h"
#include "canvas/templates/template_lists.h"

QList<CanvasItem> CanvasTemplate::items(QPointF anchor) const
{
    using namespace TemplateLists;
    // There is no default branch, so a compiler that warns about unhandled enum values can point
    // out a case added without a list.
    switch (m_case) {
    case WebsiteMood:
        return websiteMood(anchor);
    case MoodBoard:
        return moodBoard(anchor);
    case FontPairings:
        return fontPairings(anchor);
    case SiteMap:
        return siteMap(anchor);
    case Compare:
        return compare(anchor);
    case Storyboard:
        return storyboard(anchor);
    case ProjectBoard:
        return projectBoard(anchor);
    case Brainstorm:
        return brainstorm(anchor);
    case TeamRoles:
        return teamRoles(anchor);
    case SprintPlanning:
        return sprintPlanning(anchor);
    case SystemArchitecture:
        return systemArchitecture(anchor);
    case RequestFlow:
        return requestFlow(anchor);
    case ModelBrief:
        return modelBrief(anchor);
    case LightingStudy:
        return lightingStudy(anchor);
    case Retrospective:
        return retrospective(anchor);
    case UserJourney:
        return userJourney(anchor);
    }
    // Reached only when m_case matches none of the cases above; the board is then empty.
    return {};
}
