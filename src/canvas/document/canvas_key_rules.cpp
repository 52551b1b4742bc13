/*
 * Turns one key press and a snapshot of the canvas state into a single decision, without touching
 * the canvas itself. decideCanvasKey tests the states in a fixed order and the first rule that
 * answers wins, so the order of its branches is the priority between modes. Some modes settle
 * whatever key they get, others claim a few and let the rest fall through to the rules below. A
 * helper that returns an optional gives nullopt for a key it has no rule for; one that returns a
 * plain decision ends the search.
 */
#include "canvas/document/canvas_key_rules.h"

#include <QStringList>
#include <algorithm>
#include <optional>

namespace {

using Action = CanvasKeyAction;
using Decision = CanvasKeyDecision;

// Leaves dx and dy at 0; plainKey fills them in afterwards for a nudge.
Decision act(Action action, int argument = 0)
{
    return {action, argument, 0, 0};
}

bool isArrow(CanvasKey key)
{
    return key == CanvasKey::Left || key == CanvasKey::Right || key == CanvasKey::Down
        || key == CanvasKey::Up;
}

bool isReturn(CanvasKey key)
{
    return key == CanvasKey::Return || key == CanvasKey::Enter;
}

bool isDelete(CanvasKey key)
{
    return key == CanvasKey::Delete || key == CanvasKey::ForwardDelete;
}

Decision galleryKey(const CanvasKeyFacts &f)
{
    if (f.command)
        return act(Action::Pass);
    const bool inspecting = f.inspectingTemplate;
    const bool noQuery = f.templateQuery.isEmpty();
    const int last = f.templateCount - 1;
    switch (f.key) {
    case CanvasKey::Left:
        // With a query present Left and Right pass on to the window, whereas Up and Down still
        // move the focus.
        return !inspecting && noQuery ? act(Action::MoveTemplateFocus, std::max(f.templateFocus - 1, 0))
                                      : act(Action::Pass);
    case CanvasKey::Right:
        return !inspecting && noQuery ? act(Action::MoveTemplateFocus, std::min(f.templateFocus + 1, last))
                                      : act(Action::Pass);
    case CanvasKey::Down:
        // Down and Up move by two entries. With 5 templates and the focus at 3, Down asks for
        // min(5, 4) = 4; with no templates the inner max keeps the target at 0.
        return !inspecting ? act(Action::MoveTemplateFocus, std::min(f.templateFocus + 2, std::max(last, 0)))
                           : act(Action::Pass);
    case CanvasKey::Up:
        return !inspecting ? act(Action::MoveTemplateFocus, std::max(f.templateFocus - 2, 0))
                           : act(Action::Pass);
    case CanvasKey::Return:
    case CanvasKey::Enter:
        if (inspecting)
            return act(Action::UseTemplate);
        // The focus can lie outside the list, as it does when there are no templates. Return is
        // then consumed rather than handed an index that names no entry.
        if (f.templateFocus >= 0 && f.templateFocus < f.templateCount)
            return act(Action::InspectTemplate, f.templateFocus);
        return act(Action::Swallow);
    case CanvasKey::Escape:
        // Each Escape takes back one layer: the detail first, then the query, then the gallery.
        if (inspecting)
            return act(Action::LeaveTemplateDetail);
        return act(noQuery ? Action::CloseGallery : Action::ClearTemplateQuery);
    default:
        return act(Action::Pass);
    }
}

Decision presentationKey(const CanvasKeyFacts &f)
{
    if (f.command)
        return act(Action::Pass);
    switch (f.key) {
    case CanvasKey::Return:
    case CanvasKey::Space:
    case CanvasKey::Enter:
    case CanvasKey::PageDown:
    case CanvasKey::Right:
    case CanvasKey::Down:
        return act(Action::StepPresentation, 1);
    case CanvasKey::PageUp:
    case CanvasKey::Left:
    case CanvasKey::Up:
        return act(Action::StepPresentation, -1);
    case CanvasKey::Escape:
        return act(Action::StopPresenting);
    default:
        // Keys without a rule are swallowed here, not passed as in the gallery, so a stray key
        // does not go on to the window during a presentation.
        return act(Action::Swallow);
    }
}

// Keys outside the switch give nullopt and go on to the caller's later rules. PageUp and PageDown
// are among them, although they step a presentation.
std::optional<Decision> imageZoomKey(const CanvasKeyFacts &f)
{
    switch (f.key) {
    case CanvasKey::Right:
    case CanvasKey::Down:
    case CanvasKey::Space:
        return act(Action::StepImageZoom, 1);
    case CanvasKey::Left:
    case CanvasKey::Up:
        return act(Action::StepImageZoom, -1);
    case CanvasKey::Escape:
        return act(Action::LeaveImageZoom);
    default:
        return std::nullopt;
    }
}

std::optional<Decision> zoomKey(const QString &c)
{
    if (c == QLatin1String("=") || c == QLatin1String("+"))
        return act(Action::ZoomIn);
    if (c == QLatin1String("-"))
        return act(Action::ZoomOut);
    if (c == QLatin1String("0"))
        return act(Action::ResetZoom);
    return std::nullopt;
}

// The keys a focused field edits its own text with: deleting, moving the caret, the clipboard.
bool isTextFieldKey(const CanvasKeyFacts &f)
{
    // Deleting and arrow keys count with whatever modifier is held; the letters below count only
    // with Command.
    if (isDelete(f.key) || isArrow(f.key))
        return true;
    static const QStringList clipboardCharacters {
        QStringLiteral("x"), QStringLiteral("c"), QStringLiteral("v"), QStringLiteral("a")};
    return f.command && clipboardCharacters.contains(f.commandCharacter);
}

// Expects Command to be held, which the caller has checked. With a text field focused,
// isTextFieldKey has already passed x, c, v and a on, so they do not get here.
std::optional<Decision> commandShortcut(const CanvasKeyFacts &f)
{
    const QString &c = f.commandCharacter;
    if (!f.shift && c == QLatin1String("v"))
        return act(Action::Paste);
    if (c == QLatin1String("c"))
        return act(f.hasSelection ? Action::Copy : Action::Pass);
    if (f.option && c == QLatin1String("n"))
        return act(Action::AddNote);
    if (f.option && c == QLatin1String("t"))
        return act(Action::StartText);
    // D is told apart by its modifiers. With Option it toggles the draw tool, whatever Shift is;
    // with Shift alone it starts drawing on the selected note; with neither it duplicates, and
    // without a selection it ends in nullopt.
    if (f.option && c == QLatin1String("d"))
        return act(Action::ToggleDrawTool);
    if (f.shift && !f.option && c == QLatin1String("d"))
        return act(f.singleNoteSelected ? Action::StartDrawingOnNote : Action::Pass);
    if (!f.shift && !f.option && c == QLatin1String("d") && f.hasSelection)
        return act(Action::DuplicateSelection);
    if (!f.option && c == QLatin1String("a"))
        return act(Action::SelectAll);
    // Keeps Option with G from grouping or ungrouping.
    if (f.option)
        return std::nullopt;
    if (c == QLatin1String("g"))
        return act(f.shift ? Action::Ungroup : Action::Group);
    return std::nullopt;
}

Decision plainKey(const CanvasKeyFacts &f)
{
    if (isArrow(f.key)) {
        if (f.command || !f.hasSelection)
            return act(Action::Pass);
        const int step = f.shift ? 10 : 1;
        Decision nudge = act(Action::Nudge);
        // One arrow moves one axis: Shift with Left gives dx = -10 and dy = 0. Up is negative, so
        // y grows downwards.
        nudge.dx = f.key == CanvasKey::Left ? -step : f.key == CanvasKey::Right ? step : 0;
        nudge.dy = f.key == CanvasKey::Up ? -step : f.key == CanvasKey::Down ? step : 0;
        return nudge;
    }
    if (f.key == CanvasKey::Escape) {
        // One layer per press again: a selection is cleared before focus mode ends, and focus mode
        // ends before full screen does.
        if (f.hasSelection)
            return act(Action::ClearSelection);
        if (f.focusMode)
            return act(Action::LeaveFocusMode);
        if (f.fullScreen)
            return act(Action::LeaveFullScreen);
        return act(Action::Pass);
    }
    // With full keyboard access on, Tab falls to the Pass below and stays with the window.
    if (f.key == CanvasKey::Tab && !f.command && !f.control && !f.fullKeyboardAccess)
        return act(Action::CycleSelection, f.shift ? -1 : 1);
    return act(Action::Pass);
}

} // namespace

CanvasKeyDecision decideCanvasKey(const CanvasKeyFacts &f)
{
    const bool escape = f.key == CanvasKey::Escape;
    if (f.showingTemplates)
        return galleryKey(f);
    if (f.presenting)
        return presentationKey(f);
    if (f.addingLink)
        return act(escape ? Action::CloseLinkEntry : Action::Pass);
    // Stands before the delete and nudge rules, so that these keys cannot change the selection
    // while a note is being drawn on. Other keys fall through.
    if (f.drawingOnNote && !f.editingText) {
        if (isDelete(f.key) || isArrow(f.key))
            return act(Action::Swallow);
        if (escape)
            return act(Action::StopDrawingOnNote);
    }
    if (f.zoomedImage && !f.editingText && !f.command) {
        if (const auto decision = imageZoomKey(f))
            return *decision;
    }
    if (escape && f.drawTool)
        return act(Action::PutDownDrawTool);
    // Matters while text is edited, since the rule above has otherwise taken this Escape. Drawing
    // then stops first, and a further Escape ends the editing.
    if (escape && f.drawingOnNote)
        return act(Action::StopDrawingOnNote);
    if (escape && f.placingText)
        return act(Action::StopPlacingText);
    // Cropping settles every key that gets this far, so zooming, shortcuts and deleting wait until
    // it has ended.
    if (f.cropping) {
        if (escape)
            return act(Action::EndCropping);
        return act(isReturn(f.key) ? Action::CommitCrop : Action::Pass);
    }
    // Comes before the editing rule, so focus mode can be toggled while typing.
    if (f.command && f.typed == QLatin1String("\\"))
        return act(Action::ToggleFocusMode);
    if (f.editingText)
        return act(escape ? Action::EndEditing : Action::Pass);
    // Zooming works with a text field focused because it is tested before the field's own keys,
    // but not during editingText, which has returned by now.
    if (f.command) {
        if (const auto decision = zoomKey(f.commandCharacter))
            return *decision;
    }
    // Must precede the delete rule, or Backspace in a focused field would delete the selected
    // items.
    if (f.textFieldFocused && isTextFieldKey(f))
        return act(Action::Pass);
    if (isDelete(f.key))
        return act(f.hasSelection ? Action::DeleteSelection : Action::Pass);
    if (f.command) {
        if (const auto decision = commandShortcut(f))
            return *decision;
    }
    return plainKey(f);
}
