#pragma once

#include <QString>

// The keys the canvas rules name; every other key is Other.
enum class CanvasKey {
    Other,
    Return,
    Enter, // on the keypad
    Tab,
    Space,
    Delete, // Backspace
    ForwardDelete, // Delete
    Escape,
    PageUp,
    PageDown,
    Left,
    Right,
    Down,
    Up,
};

// What the canvas key rules look at: the key with its modifiers (Command is Ctrl, Option is
// Alt, Control is Super) and the state of the canvas in the key window.
struct CanvasKeyFacts
{
    CanvasKey key = CanvasKey::Other;
    bool command = false;
    bool shift = false;
    bool option = false;
    bool control = false;
    // What the key types with the modifiers ignored.
    QString typed;
    // The key as a Command shortcut, whatever the layout.
    QString commandCharacter;

    bool showingTemplates = false;
    bool inspectingTemplate = false;
    QString templateQuery;
    int templateFocus = 0;
    int templateCount = 0;
    bool presenting = false;
    bool addingLink = false;
    bool drawingOnNote = false;
    bool editingText = false;
    // A line or text editor of the window has the keyboard (an item's text or any other field).
    bool textFieldFocused = false;
    bool zoomedImage = false;
    bool drawTool = false;
    bool placingText = false;
    bool cropping = false;
    bool hasSelection = false;
    // Exactly one item is selected and it is a note.
    bool singleNoteSelected = false;
    bool focusMode = false;
    bool fullScreen = false;
    bool fullKeyboardAccess = false;
};

enum class CanvasKeyAction {
    Pass, // the key goes on to the window
    Swallow, // consumed, nothing happens
    MoveTemplateFocus, // to argument
    InspectTemplate, // the entry at argument
    UseTemplate,
    LeaveTemplateDetail,
    ClearTemplateQuery,
    CloseGallery,
    StepPresentation, // by argument
    StopPresenting,
    CloseLinkEntry,
    StopDrawingOnNote,
    StepImageZoom, // by argument
    LeaveImageZoom,
    PutDownDrawTool,
    StopPlacingText,
    EndCropping,
    CommitCrop,
    ToggleFocusMode,
    EndEditing,
    ZoomIn,
    ZoomOut,
    ResetZoom,
    DeleteSelection,
    Paste,
    Copy,
    AddNote,
    StartText,
    ToggleDrawTool,
    StartDrawingOnNote,
    DuplicateSelection,
    SelectAll,
    Group,
    Ungroup,
    Nudge, // by (dx, dy)
    ClearSelection,
    LeaveFocusMode,
    LeaveFullScreen,
    CycleSelection, // backward when argument is -1
};

struct CanvasKeyDecision
{
    CanvasKeyAction action = CanvasKeyAction::Pass;
    int argument = 0;
    int dx = 0;
    int dy = 0;

    bool consumes() const { return action != CanvasKeyAction::Pass; }
    bool operator==(const CanvasKeyDecision &) const = default;
};

// The first canvas key rule that applies to a key pressed in a canvas window.
CanvasKeyDecision decideCanvasKey(const CanvasKeyFacts &facts);
