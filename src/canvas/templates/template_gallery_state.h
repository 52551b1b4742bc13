#pragma once

#include "canvas/templates/canvas_template.h"
#include "platform/timestamp.h"

#include <QList>
#include <QString>
#include <optional>

// The gallery's state, kept by the canvas window's view state so that the window's keys and
// the gallery drive the same fields. Every setter announces its change the way the owner does.
class TemplateGalleryState
{
public:
    virtual ~TemplateGalleryState() = default;

    virtual bool showingTemplates() const = 0;
    virtual void setShowingTemplates(bool showing) = 0;
    // Index of the highlighted card in visibleTemplates().
    virtual int templateFocus() const = 0;
    virtual void setTemplateFocus(int index) = 0;
    // The template whose detail page is open; none for the browse page.
    virtual std::optional<CanvasTemplate> templateInspecting() const = 0;
    virtual void setTemplateInspecting(const std::optional<CanvasTemplate> &tpl) = 0;
    // The chosen category; none for "All".
    virtual std::optional<QString> templateSection() const = 0;
    virtual void setTemplateSection(const std::optional<QString> &section) = 0;
    // The last focus change came from a key, so the grid scrolls to it. Not announced.
    virtual bool templateFocusFromKeys() const = 0;
    virtual void setTemplateFocusFromKeys(bool fromKeys) = 0;
    virtual Timestamp lastTemplateKeyMove() const = 0;
    virtual void setLastTemplateKeyMove(Timestamp when) = 0;
    virtual QString templateQuery() const = 0;
    // Typed text drops the category; every assignment moves the focus to the first card.
    virtual void setTemplateQuery(const QString &query) = 0;
    // What the grid lists: search results while the query is not blank, else the catalogue
    // filtered by the section.
    virtual QList<CanvasTemplate> visibleTemplates() const = 0;
};
