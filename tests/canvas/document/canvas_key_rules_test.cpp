/*
 * Checks the canvas key rules as a pure table: each row holds the facts about one key press and
 * the decision that decideCanvasKey must return for it. The small builders below make the facts,
 * from a bare key, a Ctrl shortcut or a gallery press, and with() or selected() then switch on
 * further modes. Nothing opens a window or carries state from one row to the next, so rows can be
 * added or moved freely. What the table pins down above all is precedence, through rows where
 * several modes hold at once and one of them has to win.
 */
#include "canvas/document/canvas_key_rules.h"

#include <QList>
#include <gtest/gtest.h>

namespace {

using A = CanvasKeyAction;
using K = CanvasKey;

// A press with no modifier, mode or selection. Everything but the key keeps its default, and the
// rows count on those defaults meaning "off": a plain Escape, for example, is expected to pass
// because there is nothing to leave.
CanvasKeyFacts key(K k)
{
    CanvasKeyFacts facts;
    facts.key = k;
    return facts;
}

// A Ctrl shortcut, told by its character and not by its key, which keeps its default. Shift is a
// separate flag and the letter stays lower case, so Ctrl+Shift+C is command("c", true).
CanvasKeyFacts command(const QString &character, bool shift = false, bool option = false)
{
    CanvasKeyFacts facts;
    facts.command = true;
    facts.shift = shift;
    facts.option = option;
    // Both character fields get the same string, so no row here covers a layout where the typed
    // character and the shortcut's character differ.
    facts.typed = character;
    facts.commandCharacter = character;
    return facts;
}

// Takes the facts by value and hands the copy to `change`, so calls can be nested around key(),
// command() and gallery(). The lambda has to take its parameter by reference, as the rows do with
// `auto &f`; with a by-value parameter its edits would be lost and the row would test the
// unchanged facts.
template <typename F> CanvasKeyFacts with(CanvasKeyFacts facts, F change)
{
    change(facts);
    return facts;
}

// A press while the gallery of templates shows. `focus` counts from 0, so with the default 16
// entries the last one is 15. An empty `query` stands for an untouched search field, and
// `inspecting` for the detail of one template being open on top of the list.
CanvasKeyFacts gallery(K k, int focus, int count = 16, const QString &query = {}, bool inspecting = false)
{
    // Capturing by reference holds here because with() runs the lambda before it returns, while
    // the parameters are still alive.
    return with(key(k), [&](CanvasKeyFacts &f) {
        f.showingTemplates = true;
        f.templateFocus = focus;
        f.templateCount = count;
        f.templateQuery = query;
        f.inspectingTemplate = inspecting;
    });
}

// One row of the table. The name is only used to tell which row failed, so it should say both the
// situation and the expected outcome.
struct Case
{
    const char *name;
    CanvasKeyFacts facts;
    CanvasKeyDecision expected;
};

// The expected answer, with the unused numbers left at 0. What `argument` means depends on the
// action: the resulting index for MoveTemplateFocus, the entry for InspectTemplate, and a
// direction of 1 or -1 for the step and cycle actions. Only Nudge uses dx and dy, where up is
// negative.
CanvasKeyDecision decision(A action, int argument = 0, int dx = 0, int dy = 0)
{
    return {action, argument, dx, dy};
}

} // namespace

// Many rows set more than one fact on purpose, so that the order of the rules is tested as well as
// their outcome. Escape with a selection and the pen in hand puts the pen down and leaves the
// selection alone. With a selection, focus mode and full screen together, Escape clears the
// selection; the next two rows take one fact away each time and reach focus mode, then full
// screen.
TEST(CanvasKeyRules, DecidesTheFirstRuleThatApplies)
{
    // Sets hasSelection alone and leaves singleNoteSelected at its default. That difference is
    // what makes selected(command("d", true)) the picture case, which passes, while the row for
    // one note sets both flags and starts drawing.
    const auto selected = [](CanvasKeyFacts f) {
        f.hasSelection = true;
        return f;
    };
    // Focus in the gallery moves by 1 sideways and by 2 up or down, and is held between 0 and
    // count - 1. From 3, Down gives 5 and Up gives 1; from 14, Down would give 16 and is held at
    // 15; with no entries it stays at 0. A move that is held still returns MoveTemplateFocus, not
    // Pass. Once a query is there, even a single blank, Left and Right pass, while Up and Down go
    // on moving the focus. Return on index 40 of 16 is swallowed, so a stale focus opens nothing.
    const QList<Case> cases {
        {"no canvas mode: a letter passes", key(K::Other), decision(A::Pass)},
        // The gallery.
        {"gallery query: Left passes", gallery(K::Left, 3, 16, "abc"), decision(A::Pass)},
        {"gallery query: Right passes", gallery(K::Right, 3, 16, "abc"), decision(A::Pass)},
        {"gallery query: Down moves by 2", gallery(K::Down, 3, 16, "abc"), decision(A::MoveTemplateFocus, 5)},
        {"gallery query: Up moves by 2", gallery(K::Up, 3, 16, "abc"), decision(A::MoveTemplateFocus, 1)},
        {"gallery a blank query is not empty", gallery(K::Left, 3, 16, " "), decision(A::Pass)},
        {"gallery last: Right stays", gallery(K::Right, 15), decision(A::MoveTemplateFocus, 15)},
        {"gallery last: Down stays", gallery(K::Down, 15), decision(A::MoveTemplateFocus, 15)},
        {"gallery 14: Down gives 15", gallery(K::Down, 14), decision(A::MoveTemplateFocus, 15)},
        {"gallery first: Left stays", gallery(K::Left, 0), decision(A::MoveTemplateFocus, 0)},
        {"gallery empty: Down stays at 0", gallery(K::Down, 0, 0, "zzz"), decision(A::MoveTemplateFocus, 0)},
        {"gallery Return inspects", gallery(K::Return, 4), decision(A::InspectTemplate, 4)},
        {"gallery Enter without entries is swallowed", gallery(K::Enter, 0, 0, "zzz"), decision(A::Swallow)},
        {"gallery Return on the detail uses it", gallery(K::Return, 4, 16, {}, true),
            decision(A::UseTemplate)},
        {"gallery Escape leaves the detail", gallery(K::Escape, 4, 16, "abc", true),
            decision(A::LeaveTemplateDetail)},
        {"gallery Escape clears the query", gallery(K::Escape, 4, 16, "abc"),
            decision(A::ClearTemplateQuery)},
        {"gallery Escape closes it", gallery(K::Escape, 4), decision(A::CloseGallery)},
        {"gallery arrows on the detail pass", gallery(K::Down, 4, 16, {}, true), decision(A::Pass)},
        {"gallery Ctrl passes", with(gallery(K::Escape, 4), [](auto &f) { f.command = true; }),
            decision(A::Pass)},
        {"gallery Ctrl+Down passes", with(gallery(K::Down, 4), [](auto &f) { f.command = true; }),
            decision(A::Pass)},
        {"gallery a letter goes to the field", gallery(K::Other, 4), decision(A::Pass)},
        {"gallery Right moves by one", gallery(K::Right, 4), decision(A::MoveTemplateFocus, 5)},
        {"gallery Enter on the detail uses it", gallery(K::Enter, 4, 16, {}, true), decision(A::UseTemplate)},
        {"gallery Return past the list is swallowed", gallery(K::Return, 40), decision(A::Swallow)},
        // Presenting.
        {"presenting: a letter is swallowed", with(key(K::Other), [](auto &f) { f.presenting = true; }),
            decision(A::Swallow)},
        {"presenting: Space steps on", with(key(K::Space), [](auto &f) { f.presenting = true; }),
            decision(A::StepPresentation, 1)},
        {"presenting: Page Up steps back", with(key(K::PageUp), [](auto &f) { f.presenting = true; }),
            decision(A::StepPresentation, -1)},
        {"presenting: Escape stops", with(key(K::Escape), [](auto &f) { f.presenting = true; }),
            decision(A::StopPresenting)},
        {"presenting: Ctrl passes", with(command("w"), [](auto &f) { f.presenting = true; }),
            decision(A::Pass)},
        // Link entry, drawing on a note, the picture viewer.
        {"link entry: Escape closes", with(key(K::Escape), [](auto &f) { f.addingLink = true; }),
            decision(A::CloseLinkEntry)},
        {"link entry: Delete passes", with(selected(key(K::Delete)), [](auto &f) { f.addingLink = true; }),
            decision(A::Pass)},
        {"drawing: Delete does nothing",
            with(selected(key(K::Delete)), [](auto &f) { f.drawingOnNote = true; }), decision(A::Swallow)},
        {"drawing: an arrow does nothing",
            with(selected(key(K::Left)), [](auto &f) { f.drawingOnNote = true; }), decision(A::Swallow)},
        {"drawing: Escape stops", with(key(K::Escape), [](auto &f) { f.drawingOnNote = true; }),
            decision(A::StopDrawingOnNote)},
        {"drawing while editing: Delete passes to the text",
            with(selected(key(K::Delete)), [](auto &f) { f.drawingOnNote = f.editingText = true; }),
            decision(A::Pass)},
        {"drawing while editing: Escape stops drawing",
            with(key(K::Escape), [](auto &f) { f.drawingOnNote = f.editingText = true; }),
            decision(A::StopDrawingOnNote)},
        {"picture viewer: Right steps", with(key(K::Right), [](auto &f) { f.zoomedImage = true; }),
            decision(A::StepImageZoom, 1)},
        {"picture viewer: Escape leaves", with(key(K::Escape), [](auto &f) { f.zoomedImage = true; }),
            decision(A::LeaveImageZoom)},
        // Leaving modes with Escape, innermost first.
        {"Escape puts the pen down", with(selected(key(K::Escape)), [](auto &f) { f.drawTool = true; }),
            decision(A::PutDownDrawTool)},
        {"Escape stops placing text", with(key(K::Escape), [](auto &f) { f.placingText = true; }),
            decision(A::StopPlacingText)},
        {"crop: Escape ends", with(key(K::Escape), [](auto &f) { f.cropping = true; }),
            decision(A::EndCropping)},
        {"crop: Enter commits", with(key(K::Enter), [](auto &f) { f.cropping = true; }),
            decision(A::CommitCrop)},
        {"crop: other keys pass", with(selected(key(K::Delete)), [](auto &f) { f.cropping = true; }),
            decision(A::Pass)},
        {"Ctrl+\\ toggles focus mode", command("\\"), decision(A::ToggleFocusMode)},
        {"editing: Escape ends it", with(selected(key(K::Escape)), [](auto &f) { f.editingText = true; }),
            decision(A::EndEditing)},
        {"editing: Ctrl+= passes to the text", with(command("="), [](auto &f) { f.editingText = true; }),
            decision(A::Pass)},
        {"selection first",
            selected(with(key(K::Escape), [](auto &f) { f.focusMode = f.fullScreen = true; })),
            decision(A::ClearSelection)},
        {"then focus mode", with(key(K::Escape), [](auto &f) { f.focusMode = f.fullScreen = true; }),
            decision(A::LeaveFocusMode)},
        {"then full screen", with(key(K::Escape), [](auto &f) { f.fullScreen = true; }),
            decision(A::LeaveFullScreen)},
        {"then Escape passes", key(K::Escape), decision(A::Pass)},
        // Zoom, delete, Ctrl shortcuts.
        {"Ctrl+= zooms in", command("="), decision(A::ZoomIn)},
        {"Ctrl++ zooms in", command("+", true), decision(A::ZoomIn)},
        {"Ctrl+- zooms out", command("-"), decision(A::ZoomOut)},
        {"Ctrl+0 resets", command("0"), decision(A::ResetZoom)},
        {"Delete with nothing selected passes", key(K::Delete), decision(A::Pass)},
        {"Delete removes the selection", selected(key(K::ForwardDelete)), decision(A::DeleteSelection)},
        {"Ctrl+V pastes", command("v"), decision(A::Paste)},
        {"Ctrl+Shift+V passes", command("v", true), decision(A::Pass)},
        {"Ctrl+C without a selection passes", command("c"), decision(A::Pass)},
        {"Ctrl+Shift+C copies", selected(command("c", true)), decision(A::Copy)},
        {"Ctrl+Alt+N adds a note", command("n", false, true), decision(A::AddNote)},
        {"Ctrl+Alt+T starts text", command("t", false, true), decision(A::StartText)},
        {"Ctrl+Alt+D takes up or puts down the pen", command("d", false, true), decision(A::ToggleDrawTool)},
        {"Ctrl+Alt+D with a selection too", selected(command("d", false, true)), decision(A::ToggleDrawTool)},
        {"Ctrl+Shift+D on one note draws",
            with(command("d", true), [](auto &f) { f.singleNoteSelected = f.hasSelection = true; }),
            decision(A::StartDrawingOnNote)},
        {"Ctrl+Shift+D on a picture passes", selected(command("d", true)), decision(A::Pass)},
        {"Ctrl+D duplicates", selected(command("d")), decision(A::DuplicateSelection)},
        {"Ctrl+D with nothing selected passes", command("d"), decision(A::Pass)},
        {"Ctrl+A selects all", command("a"), decision(A::SelectAll)},
        {"Ctrl+G groups", command("g"), decision(A::Group)},
        {"Ctrl+Shift+G ungroups", command("g", true), decision(A::Ungroup)},
        {"Ctrl+Alt+G passes", command("g", false, true), decision(A::Pass)},
        {"Ctrl+Z passes to the menu", command("z"), decision(A::Pass)},
        // A focused field keeps the keys that edit its text; the canvas keeps the others.
        {"field: Ctrl+C copies its text",
            with(selected(command("c")), [](auto &f) { f.textFieldFocused = true; }), decision(A::Pass)},
        {"field: Ctrl+V pastes into it", with(command("v"), [](auto &f) { f.textFieldFocused = true; }),
            decision(A::Pass)},
        {"field: Ctrl+A selects its text", with(command("a"), [](auto &f) { f.textFieldFocused = true; }),
            decision(A::Pass)},
        {"field: Delete deletes in it",
            with(selected(key(K::ForwardDelete)), [](auto &f) { f.textFieldFocused = true; }),
            decision(A::Pass)},
        {"field: Left moves its caret",
            with(selected(key(K::Left)), [](auto &f) { f.textFieldFocused = true; }), decision(A::Pass)},
        {"field: Ctrl+= still zooms", with(command("="), [](auto &f) { f.textFieldFocused = true; }),
            decision(A::ZoomIn)},
        {"field: Ctrl+D still duplicates",
            with(selected(command("d")), [](auto &f) { f.textFieldFocused = true; }),
            decision(A::DuplicateSelection)},
        // Plain keys.
        {"Shift+Right nudges by 10", with(selected(key(K::Right)), [](auto &f) { f.shift = true; }),
            decision(A::Nudge, 0, 10, 0)},
        {"Up nudges by 1", selected(key(K::Up)), decision(A::Nudge, 0, 0, -1)},
        {"Ctrl+Right passes", with(selected(key(K::Right)), [](auto &f) { f.command = true; }),
            decision(A::Pass)},
        {"an arrow without a selection passes", key(K::Left), decision(A::Pass)},
        {"Tab cycles forward", key(K::Tab), decision(A::CycleSelection, 1)},
        {"Shift+Tab cycles backward", with(key(K::Tab), [](auto &f) { f.shift = true; }),
            decision(A::CycleSelection, -1)},
        {"Super+Tab passes", with(key(K::Tab), [](auto &f) { f.control = true; }), decision(A::Pass)},
        {"Tab with full keyboard access passes",
            with(key(K::Tab), [](auto &f) { f.fullKeyboardAccess = true; }), decision(A::Pass)},
    };
    // EXPECT and not ASSERT, so one wrong row does not hide the rows after it.
    for (const Case &c : cases)
        EXPECT_EQ(decideCanvasKey(c.facts), c.expected) << c.name;
}
