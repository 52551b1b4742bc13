/*
 * Decides which canvas the application acts on and routes keys and scrolling to it. A key is first
 * reduced to plain facts about the event, the board and the store; a separate rule function turns
 * these into one decision, and perform carries it out. Scrolling goes straight to the viewport and
 * is committed when the gesture ends. The open canvases are read from the shared document
 * controller on each call; the only one remembered here is the last active, held weakly. Callbacks
 * that run later also hold weak pointers, since their target may be gone by then.
 */
#include "canvas/document/canvas_controller.h"

#include "canvas/board/canvas_tools_pill.h"
#include "canvas/board/canvas_viewport.h"
#include "canvas/document/canvas_document.h"
#include "canvas/document/canvas_event_filter.h"
#include "canvas/document/canvas_key_rules.h"
#include "canvas/document/canvas_settings.h"
#include "canvas/document/canvas_window.h"
#include "canvas/document/stale_folders.h"
#include "canvas/model/canvas_item.h"
#include "canvas/model/canvas_store.h"
#include "canvas/templates/canvas_template.h"
#include "platform/clock.h"
#include "platform/document_controller.h"
#include "platform/key_event.h"
#include "platform/pasteboard.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/workspace.h"
#include "ui/command_key_character.h"
#include "ui/text_edit_commands.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPointer>
#include <QSet>
#include <QWheelEvent>

namespace {

CanvasKey canvasKey(int key)
{
    switch (key) {
    case Qt::Key_Return:
        return CanvasKey::Return;
    case Qt::Key_Enter:
        return CanvasKey::Enter;
    case Qt::Key_Tab:
    // Shift+Tab arrives as Backtab. Both become Tab here, and keyFacts keeps the direction in its
    // shift fact.
    case Qt::Key_Backtab:
        return CanvasKey::Tab;
    case Qt::Key_Space:
        return CanvasKey::Space;
    case Qt::Key_Backspace:
        // Backspace is the Delete of the canvas rules, and the Delete key is their ForwardDelete.
        return CanvasKey::Delete;
    case Qt::Key_Delete:
        return CanvasKey::ForwardDelete;
    case Qt::Key_Escape:
        return CanvasKey::Escape;
    case Qt::Key_PageUp:
        return CanvasKey::PageUp;
    case Qt::Key_PageDown:
        return CanvasKey::PageDown;
    case Qt::Key_Left:
        return CanvasKey::Left;
    case Qt::Key_Right:
        return CanvasKey::Right;
    case Qt::Key_Down:
        return CanvasKey::Down;
    case Qt::Key_Up:
        return CanvasKey::Up;
    default:
        return CanvasKey::Other;
    }
}

CanvasKeyFacts keyFacts(const QKeyEvent &event, const CanvasWindow &window)
{
    CanvasKeyFacts facts;
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    facts.key = canvasKey(event.key());
    // The keypad's Enter arrives as Key_Enter with the keypad flag.
    facts.command = modifiers & Qt::ControlModifier;
    // Backtab counts as shifted whatever the modifiers say, so stepping backwards is not lost when
    // both keys become Tab.
    facts.shift = modifiers & Qt::ShiftModifier || event.key() == Qt::Key_Backtab;
    facts.option = modifiers & Qt::AltModifier;
    // Ctrl is already taken as command above, so Meta stands for control.
    facts.control = modifiers & Qt::MetaModifier;
    const KeyEvent key = keyEventFrom(event);
    facts.typed = key.characters;
    facts.commandCharacter = commandKeyCharacter(key);

    // The window must have a document and a viewport, as those returned by keyWindow do.
    CanvasDocument &document = *window.document();
    const CanvasStore &store = document.store();
    const CanvasViewport &viewport = *document.viewport();
    facts.showingTemplates = viewport.showingTemplates();
    facts.inspectingTemplate = viewport.templateInspecting().has_value();
    facts.templateQuery = viewport.templateQuery();
    facts.templateFocus = viewport.templateFocus();
    // The count is filled only while the gallery shows; otherwise it keeps its default.
    if (facts.showingTemplates)
        facts.templateCount = int(viewport.visibleTemplates().size());
    facts.presenting = viewport.presenting();
    facts.addingLink = viewport.addingLink();
    facts.drawingOnNote = store.drawingNoteID().has_value();
    facts.editingText = store.editingID().has_value();
    facts.textFieldFocused = TextEditCommands::focusedEditor(window) != nullptr;
    facts.zoomedImage = viewport.zoomedImage().has_value();
    facts.drawTool = viewport.drawTool().has_value();
    facts.placingText = viewport.placingText();
    facts.cropping = store.croppingID().has_value();
    facts.hasSelection = !store.selectedIDs().isEmpty();
    if (const auto id = store.selectedID()) {
        // An id the store does not find gives a negative index, which leaves the fact unset
        // instead of reading outside the list.
        const qsizetype index = store.indexOf(*id);
        facts.singleNoteSelected = index >= 0 && store.items().at(index).isNote();
    }
    facts.focusMode = viewport.focus();
    facts.fullScreen = window.isFullScreen();
    return facts;
}

// Resolves a widget to its canvas window. The result is null for a null widget, for another kind
// of window, and for a canvas window without a document or viewport, so callers can follow both
// pointers.
CanvasWindow *canvasWindowOf(QWidget *widget)
{
    auto *window = qobject_cast<CanvasWindow *>(widget ? widget->window() : nullptr);
    return window && window->document() && window->document()->viewport() ? window : nullptr;
}

} // namespace

CanvasController::CanvasController(QObject *parent)
    : QObject(parent)
    , m_settings(&CanvasSettings::shared())
{
    removeStaleFolders();
    // The settings are shared and may outlive this controller, so their callback must not keep a
    // plain pointer to it.
    const QPointer<CanvasController> self(this);
    m_settings->onChange = [self] {
        if (self)
            self->applyKeepOnTop();
    };
    installMonitors();
}

// Defined here, where CanvasEventFilter is a complete type: the header only declares it, and
// unique_ptr needs the full type to delete it.
CanvasController::~CanvasController() = default;

void CanvasController::removeStaleFolders()
{
    // Working folders carry the process id of their run in their names, hence the current id and
    // the process list passed here.
    StaleFolders::remove(Paths::userTemporary(), CanvasDocument::workingRoot(),
        QCoreApplication::applicationPid(), *platform().processes);
}

void CanvasController::installMonitors()
{
    m_filter = std::make_unique<CanvasEventFilter>(this);
}

// Built afresh from the document controller on each call, so nothing here has to follow opening
// and closing. Documents of other types are skipped, and without a controller the list is empty.
QList<CanvasDocument *> CanvasController::canvasDocuments() const
{
    QList<CanvasDocument *> documents;
    if (DocumentController *controller = DocumentController::shared()) {
        for (Document *document : controller->documents()) {
            if (auto *canvas = qobject_cast<CanvasDocument *>(document))
                documents.append(canvas);
        }
    }
    return documents;
}

QList<CanvasWindow *> CanvasController::canvasWindows() const
{
    QList<CanvasWindow *> windows;
    for (CanvasDocument *document : canvasDocuments()) {
        // A document has no window until it is first shown, so this list can be shorter than that
        // of the documents.
        if (CanvasWindow *window = document->window())
            windows.append(window);
    }
    return windows;
}

CanvasDocument *CanvasController::targetDocument() const
{
    DocumentController *controller = DocumentController::shared();
    if (auto *current = qobject_cast<CanvasDocument *>(controller ? controller->currentDocument() : nullptr))
        return current;
    // The weak pointer turns null once the document is deleted, but a closed document can still
    // exist for a while, hence the second check.
    if (m_lastActive && !m_lastActive->isClosed())
        return m_lastActive;
    const QList<CanvasDocument *> documents = canvasDocuments();
    return documents.isEmpty() ? nullptr : documents.first();
}

// The completion runs at once when a canvas is already open, and later when a recent file has to
// be opened first. It does not run when no canvas results.
void CanvasController::showCanvas(DocumentCompletion completion)
{
    // Hiding the last canvas drops the application to Accessory, so it is made Regular again
    // before it is activated.
    platform().workspace->setActivationPolicy(ActivationPolicy::Regular);
    platform().workspace->activate();
    if (CanvasDocument *target = targetDocument()) {
        target->showWindows();
        if (completion)
            completion(*target);
        return;
    }
    DocumentController *controller = DocumentController::shared();
    if (!controller)
        return;
    const QList<QUrl> recent = controller->recentDocumentURLs();
    if (recent.isEmpty()) {
        openUntitledCanvas(completion);
        return;
    }
    const QPointer<CanvasController> self(this);
    controller->openDocumentInBackground(
        recent.first(),
        [self, completion](Document *document, const DocumentError &error) {
            // The opened canvas is reported even when this controller has gone meanwhile; only the
            // fallback below needs it.
            if (auto *opened = qobject_cast<CanvasDocument *>(document)) {
                if (completion)
                    completion(*opened);
                return;
            }
            if (!self)
                return;
            // A recent file that is gone is passed over without a word; one still there says
            // why it did not open, and while room is short no empty canvas takes its place.
            if (error.kind != DocumentErrorKind::NoSuchFile) {
                DocumentController::presentError(error);
                if (error.kind == DocumentErrorKind::OutOfSpace)
                    return;
            }
            self->openUntitledCanvas(completion);
        },
        false);
}

void CanvasController::openUntitledCanvas(const DocumentCompletion &completion)
{
    DocumentController *controller = DocumentController::shared();
    // Without a controller, or when what comes back is not a canvas, the completion is not called.
    auto *document
        = qobject_cast<CanvasDocument *>(controller ? controller->openUntitledDocumentAndDisplay() : nullptr);
    if (document && completion)
        completion(*document);
}

void CanvasController::openFiles(const QStringList &paths)
{
    DocumentController *controller = DocumentController::shared();
    if (!controller)
        return;
    platform().workspace->setActivationPolicy(ActivationPolicy::Regular);
    platform().workspace->activate();
    // Each canvas is a window and a working folder: a request naming hundreds of files would
    // bury the desktop and fill the disk. A file named twice is one canvas.
    QStringList files;
    // The set tells whether a name came up before, while the list keeps the order of the request.
    // Cleaning makes "/a/./b" and "/a/b" equal; links are not resolved.
    QSet<QString> named;
    for (const QString &path : paths) {
        const QString file = QDir::cleanPath(path);
        if (!named.contains(file)) {
            named.insert(file);
            files.append(file);
        }
    }
    // mid stops at the end of a short list. The limit counts distinct paths: three names beyond it
    // leave three files out, and the alert below says 3.
    for (const QString &file : files.mid(0, maximumFilesAtOnce))
        controller->openDocumentInBackground(QUrl::fromLocalFile(file));
    if (files.size() <= maximumFilesAtOnce || m_tooManyFilesShown)
        return;
    // Requests go on arriving while the alert waits for its answer: one alert stands for them all.
    m_tooManyFilesShown = true;
    // Events are still handled while the alert is up, so the controller may be destroyed before
    // runModal returns. The flag is cleared only if it still exists.
    const QPointer<CanvasController> self(this);
    platform().alerts->runModal(tooManyFilesAlert(int(files.size()) - maximumFilesAtOnce));
    if (self)
        m_tooManyFilesShown = false;
}

// Only builds the request. openFiles calls it with at least 1 left out, and 1 has its own wording.
AlertRequest CanvasController::tooManyFilesAlert(int leftOut)
{
    AlertRequest alert;
    alert.messageText = QStringLiteral("Only the first %1 canvases were opened").arg(maximumFilesAtOnce);
    alert.informativeText = leftOut == 1
        ? QStringLiteral("1 more wasn't opened. Open it on its own.")
        : QStringLiteral("%1 more weren't opened. Open them in smaller groups.").arg(leftOut);
    alert.buttons = {QStringLiteral("OK")};
    return alert;
}

bool CanvasController::hasVisibleCanvasWindow() const
{
    for (CanvasDocument *document : canvasDocuments()) {
        if (document->hasVisibleWindow())
            return true;
    }
    return false;
}

void CanvasController::hideCanvasWindows()
{
    for (CanvasDocument *document : canvasDocuments())
        document->hideWindows();
    // Checked after hiding: before that, the windows would still count as visible and the policy
    // would stay Regular.
    updateActivationPolicy();
}

// Reaches the windows that exist now; one made later takes the setting in
// CanvasDocument::makeWindow.
void CanvasController::applyKeepOnTop()
{
    for (CanvasWindow *window : canvasWindows())
        window->setKeepOnTop(m_settings->keepOnTop());
}

// This only lowers the policy. Raising it to Regular is left to showCanvas, openFiles and
// windowBecameKey.
void CanvasController::updateActivationPolicy()
{
    if (!hasVisibleCanvasWindow())
        platform().workspace->setActivationPolicy(ActivationPolicy::Accessory);
}

void CanvasController::windowBecameKey(CanvasWindow *window)
{
    if (!window->document())
        return;
    // targetDocument falls back on this when the current document is not a canvas.
    m_lastActive = window->document();
    platform().workspace->setActivationPolicy(ActivationPolicy::Regular);
}

bool CanvasController::isComposing() const
{
    return m_filter && m_filter->composing();
}

CanvasWindow *CanvasController::keyWindow()
{
    // A menu or popup over the window holds the keyboard while it is open.
    if (QApplication::activePopupWidget())
        return nullptr;
    CanvasWindow *window = canvasWindowOf(QApplication::activeWindow());
    const QWidget *focus = QApplication::focusWidget();
    // Focus in another window turns the keys away, while no focus widget at all is accepted, since
    // the canvas window is the active one.
    return window && (!focus || focus->window() == window) ? window : nullptr;
}

bool CanvasController::handleKey(const QKeyEvent &event, bool perform)
{
    CanvasWindow *window = keyWindow();
    // While text is being composed, keys such as Return and Escape belong to the input method and
    // must not act on the board.
    if (!window || isComposing())
        return false;
    // The decision is made the same way with perform on or off, so a shortcut override and the key
    // press after it agree as long as the state between them stays the same.
    const CanvasKeyDecision decision = decideCanvasKey(keyFacts(event, *window));
    if (!decision.consumes())
        return false;
    return perform ? this->perform(*window, decision) : true;
}

// Carries out one decision. Its argument is an index, a step or a direction, depending on the
// action. Every action but Pass returns true, even when a check below finds nothing to act on, so
// the key still counts as consumed.
bool CanvasController::perform(CanvasWindow &window, const CanvasKeyDecision &decision)
{
    using Action = CanvasKeyAction;
    CanvasDocument &document = *window.document();
    CanvasStore &store = document.store();
    CanvasViewport &viewport = *document.viewport();
    // Unlike the zoom pill's actions, zooming by key leaves picture zoom first. It holds the
    // middle of the board in place and commits at once, as a key press has no gesture end to wait
    // for.
    const auto zoomBy = [&](double factor) {
        viewport.dropImageZoom();
        viewport.zoom(
            viewport.zoom() * factor, QPointF(viewport.size().width() * 0.5, viewport.size().height() * 0.5));
        document.commitViewport();
    };
    // Both are cleared together, so that erasing does not stay on once no note is being drawn on.
    const auto stopDrawing = [&] {
        store.setDrawingNoteID(std::nullopt);
        store.erasing = false;
    };
    switch (decision.action) {
    case Action::Pass:
        return false;
    case Action::Swallow:
        break;
    case Action::MoveTemplateFocus:
        // The source and time of the move are recorded first, so anything reacting to the new
        // focus finds them already set.
        viewport.setTemplateFocusFromKeys(true);
        viewport.setLastTemplateKeyMove(platform().clock->now());
        viewport.setTemplateFocus(decision.argument);
        break;
    case Action::InspectTemplate: {
        // The list is fetched again here, so the index is checked against it; one outside the list
        // inspects nothing.
        const QList<CanvasTemplate> listed = viewport.visibleTemplates();
        if (decision.argument >= 0 && decision.argument < listed.size())
            viewport.setTemplateInspecting(listed.at(decision.argument));
        break;
    }
    case Action::UseTemplate:
        if (const std::optional<CanvasTemplate> inspected = viewport.templateInspecting())
            document.useTemplate(*inspected);
        break;
    case Action::Paste:
        document.paste(*platform().pasteboard);
        break;
    case Action::LeaveTemplateDetail:
        viewport.setTemplateInspecting(std::nullopt);
        break;
    case Action::ClearTemplateQuery:
        viewport.setTemplateQuery(QString());
        break;
    case Action::CloseGallery:
        viewport.setShowingTemplates(false);
        break;
    case Action::StepPresentation:
        viewport.stepPresentation(decision.argument);
        break;
    case Action::StopPresenting:
        viewport.stopPresenting();
        break;
    case Action::CloseLinkEntry:
        viewport.setAddingLink(false);
        break;
    case Action::StopDrawingOnNote:
        stopDrawing();
        break;
    case Action::StepImageZoom:
        viewport.stepImageZoom(decision.argument);
        break;
    case Action::LeaveImageZoom:
        viewport.leaveImageZoom();
        break;
    case Action::PutDownDrawTool:
        viewport.setDrawTool(std::nullopt);
        break;
    case Action::StopPlacingText:
        viewport.setPlacingText(false);
        break;
    case Action::EndCropping:
        store.endCropping();
        break;
    case Action::CommitCrop:
        store.commitCrop();
        break;
    case Action::ToggleFocusMode:
        viewport.setFocus(!viewport.focus(), false);
        break;
    case Action::EndEditing:
        store.setEditingID(std::nullopt);
        break;
    case Action::ZoomIn:
        zoomBy(1.25);
        break;
    case Action::ZoomOut:
        zoomBy(1 / 1.25);
        break;
    case Action::ResetZoom:
        viewport.dropImageZoom();
        viewport.resetZoom();
        document.commitViewport();
        break;
    case Action::DeleteSelection:
        store.deleteSelection();
        break;
    case Action::Copy:
        store.copySelection(*platform().pasteboard);
        break;
    case Action::AddNote:
        store.addNote(viewport.visibleRect());
        break;
    case Action::StartText: {
        const QRectF visible = viewport.visibleRect();
        // The text starts 130 to the left of the centre: with the visible area centred at (500,
        // 300), that is (370, 300).
        store.startText(QPointF(visible.center().x() - 130, visible.center().y()));
        break;
    }
    case Action::ToggleDrawTool:
        CanvasToolsPill::toggleDrawing(store, viewport);
        break;
    case Action::StartDrawingOnNote:
        if (const auto id = store.selectedID())
            store.startDrawing(*id);
        break;
    case Action::DuplicateSelection:
        store.duplicateSelection();
        break;
    case Action::SelectAll:
        store.selectAll();
        break;
    case Action::Group:
        store.groupSelection();
        break;
    case Action::Ungroup:
        store.ungroupSelection();
        break;
    case Action::Nudge:
        store.moveSelection(decision.dx, decision.dy);
        break;
    case Action::ClearSelection:
        store.setSelectedIDs({});
        break;
    case Action::LeaveFocusMode:
        viewport.setFocus(false, false);
        break;
    case Action::LeaveFullScreen:
        window.showNormal();
        break;
    case Action::CycleSelection: {
        // Drawing and picture zoom end before the selection moves on, so neither stays tied to the
        // item being left.
        stopDrawing();
        viewport.dropImageZoom();
        // Only the sign of the argument counts here, not its size.
        store.cycleSelection(decision.argument < 0);
        if (const auto id = store.selectedID()) {
            const qsizetype index = store.indexOf(*id);
            // The view moves only for an item that is found; with nothing selected it stays where
            // it is.
            if (index >= 0) {
                const CanvasItem &item = store.items().at(index);
                viewport.reveal(QRectF(item.x, item.y, item.width, item.height));
            }
        }
        break;
    }
    }
    return true;
}

// Returns true when the event is taken. False leaves it to the widget under the pointer.
bool CanvasController::handleScroll(QWidget *receiver, const QWheelEvent &event)
{
    CanvasWindow *window = canvasWindowOf(receiver);
    if (!window)
        return false;
    CanvasDocument &document = *window->document();
    CanvasViewport &viewport = *document.viewport();
    // The gallery covers the board, so scrolling is left to it and the view beneath does not move.
    if (viewport.showingTemplates())
        return false;
    // Taken without effect, so that a slide stays in place while presenting.
    if (viewport.presenting())
        return true;
    viewport.dropImageZoom();
    const bool precise = !event.pixelDelta().isNull();
    // A wheel notch (120) counts as one line, ten points.
    const QPointF delta = precise ? QPointF(event.pixelDelta()) : QPointF(event.angleDelta()) / 120.0 * 10.0;
    if (event.modifiers() & Qt::ControlModifier) {
        // The pan is in view points, so the same movement shifts the board equally far at every
        // zoom.
        viewport.setPan(viewport.pan() + QSizeF(delta.x(), delta.y()));
    } else {
        // The receiver may be a child widget, so the pointer's position is converted to window
        // coordinates before it serves as the anchor.
        const QPointF anchor = receiver->mapTo(window, event.position());
        // One notch up is 10 points, a factor of 1.1; one notch down is 0.9. Up and then down from
        // 1 therefore asks for 0.99, not 1.
        viewport.zoom((1 + delta.y() * 0.01) * viewport.zoom(), anchor);
    }
    // Each event cancels the commit still waiting, so a run of events less than 0.3 seconds apart
    // commits once, after the last.
    if (m_scrollCommit)
        m_scrollCommit->cancel();
    // A wheel notch stands alone and commits at once. A gesture with phases commits at its end,
    // and its earlier events only move the view.
    if (!precise || event.phase() == Qt::ScrollEnd) {
        document.commitViewport();
    } else if (event.phase() == Qt::NoScrollPhase) {
        // No phases to tell the end of the gesture: its last event is the one not followed soon.
        const QPointer<CanvasDocument> target(&document);
        m_scrollCommit = platform().mainQueue->asyncAfter(scrollCommitDelay, [target] {
            // The document may close or go away during the delay, and the commit is then dropped.
            if (target && !target->isClosed())
                target->commitViewport();
        });
    }
    return true;
}
