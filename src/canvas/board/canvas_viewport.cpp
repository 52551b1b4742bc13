/*
 * Holds how one canvas is being looked at and used, from zoom, pan and tools to focus mode,
 * presenting and picture zoom, and signals each change. Setters go through assign(), which writes
 * and emits only when the value differs; for a gliding move the animation is announced first and
 * the final value set at once. Delayed effects are work items from later(), kept in members so
 * that a newer event can cancel them. setFocus() is where much of this meets: it ends other modes
 * and clears the peek timers, and presenting borrows it and gives it back. commit() writes the
 * view to the store's meta and apply() reads it in again.
 */
#include "canvas/board/canvas_viewport.h"

#include "canvas/board/gallery_listing.h"
#include "canvas/board/reading_order.h"
#include "canvas/model/canvas_item.h"
#include "canvas/model/canvas_meta.h"
#include "canvas/model/canvas_store.h"
#include "platform/defaults.h"
#include "platform/main_queue.h"
#include "platform/platform.h"
#include "platform/pointer.h"
#include "platform/reduce_motion.h"

namespace {

const QString focusHintCountKey = QStringLiteral("focusHintCount");
// The user's own focus changes show the hint this many times in all.
constexpr qint64 focusHintLimit = 3;

constexpr double noticeSeconds = 2.5;
constexpr double hintShowSeconds = 0.5;
constexpr double hintHideSeconds = 4.0;
constexpr double peekShowSeconds = 0.15;
constexpr double peekHideSeconds = 0.4;
constexpr double pillSeconds = 2.2;

// Empties the caller's own pointer as well: peek() takes a pointer that is set to mean that work
// is already waiting.
void cancel(WorkItemPtr &work)
{
    if (work)
        work->cancel();
    work.reset();
}

void endSelectionAndEditing(CanvasStore &store)
{
    store.setSelectedIDs({});
    store.setEditingID(std::nullopt);
}

} // namespace

CanvasViewport::CanvasViewport(QObject *parent)
    : QObject(parent)
{
}

CanvasViewport::~CanvasViewport() = default;

CanvasStore *CanvasViewport::store() const
{
    return m_store;
}

void CanvasViewport::setStore(CanvasStore *store)
{
    m_store = store;
}

// The field is written before the signal, so listeners read the new value. The result tells
// whether anything changed.
template <typename T> bool CanvasViewport::assign(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    Q_EMIT changed();
    return true;
}

WorkItemPtr CanvasViewport::later(double seconds, std::function<void(CanvasViewport &)> block)
{
    // The block may come due after the viewport has gone; it then does nothing.
    QPointer<CanvasViewport> self(this);
    return platform().mainQueue->asyncAfter(seconds, [self, block = std::move(block)] {
        if (self)
            block(*self);
    });
}

void CanvasViewport::setShowingShare(bool showing)
{
    // Goes on only when the dropdown has just closed and a hide came due while it was open.
    if (!assign(m_showingShare, showing) || showing || !m_hideHeldBack)
        return;
    // The spent hide job would otherwise block every later one and leave the controls shown.
    cancelHide();
    // The last zone decides: the controls go only if the pointer is still away, and after the full
    // delay again.
    if (m_focus && m_peeking && m_lastPeekZone == PeekZone::Away)
        scheduleHide();
}

void CanvasViewport::setExporting(bool exporting)
{
    if (exporting == m_exporting)
        return;
    setBusy([this, exporting] { assign(m_exporting, exporting); });
}

void CanvasViewport::setBusy(const std::function<void()> &change)
{
    // Comparing before and after finds the moment busy() turns. A change that leaves it as it was
    // must not restart the time of a notice.
    const bool before = busy();
    change();
    if (busy() == before)
        return;
    // A notice waits under the busy pill and has its full time once the pill has gone.
    cancel(m_noticeWork);
    if (!busy() && m_notice)
        startNoticeTimer();
}

// Returns a token, and the picture counts as coming until the last copy of it is released. Two
// pictures bring the count to 2; the first to settle takes it to 1, and the second clears it and
// the pill.
std::shared_ptr<const void> CanvasViewport::pictureComing()
{
    // Only what takes more than a moment is shown: a quick picture never flashes a pill.
    if (m_picturesComing++ == 0) {
        m_comingWork = later(comingDelay,
            [](CanvasViewport &self) { self.setBusy([&self] { self.assign(self.m_comingShown, true); }); });
    } else if (m_comingShown) {
        Q_EMIT changed();
    }
    const QPointer<CanvasViewport> self(this);
    MainQueue *mainQueue = platform().mainQueue;
    // The token points to nothing: a shared_ptr runs its deleter for a null pointer too. The
    // deleter only posts to the main queue, so the count changes there wherever the last copy is
    // dropped.
    return std::shared_ptr<const void>(nullptr, [self, mainQueue](const void *) {
        mainQueue->async([self] {
            if (self)
                self->pictureSettled();
        });
    });
}

void CanvasViewport::pictureSettled()
{
    if (m_picturesComing == 0)
        return;
    if (m_picturesComing > 1) {
        --m_picturesComing;
        if (m_comingShown)
            Q_EMIT changed();
        return;
    }
    // When the last picture settles before the delay is over, the pill never appears.
    cancel(m_comingWork);
    // The count is cleared before the flag, so whoever hears the signal finds no pictures left.
    setBusy([this] {
        m_picturesComing = 0;
        assign(m_comingShown, false);
    });
}

void CanvasViewport::setNotice(const std::optional<QString> &text)
{
    assign(m_notice, text);
}

void CanvasViewport::setShowingTemplates(bool showing)
{
    assign(m_showingTemplates, showing);
}

void CanvasViewport::setTemplateFocus(int index)
{
    assign(m_templateFocus, index);
}

void CanvasViewport::setTemplateInspecting(const std::optional<CanvasTemplate> &tpl)
{
    assign(m_templateInspecting, tpl);
}

void CanvasViewport::setTemplateSection(const std::optional<QString> &section)
{
    assign(m_templateSection, section);
}

void CanvasViewport::setTemplateQuery(const QString &query)
{
    assign(m_templateQuery, query);
    // A search leaves the chosen section; clearing the query does not bring it back. The focus
    // returns to the first entry in both cases, as the list is a different one.
    if (!query.isEmpty())
        setTemplateSection(std::nullopt);
    setTemplateFocus(0);
}

QList<CanvasTemplate> CanvasViewport::visibleTemplates() const
{
    return galleryListing(m_templateQuery, m_templateSection, CanvasTemplate::catalogue(),
        [](const QString &query) { return CanvasTemplate::searchResults(query); });
}

void CanvasViewport::setDrawTool(std::optional<DrawTool> tool)
{
    // Kept before the write, since afterwards the old tool could not be told.
    const std::optional<DrawTool> previous = m_drawTool;
    assign(m_drawTool, tool);
    // Only going from no tool to one ends the other modes. Changing from pen to highlighter or
    // putting a tool down stops here.
    if (!tool || previous)
        return;
    if (m_store) {
        endSelectionAndEditing(*m_store);
        m_store->setCroppingID(std::nullopt);
    }
    setAddingLink(false);
}

void CanvasViewport::setPenColor(const QString &name)
{
    assign(m_penColor, name);
}

void CanvasViewport::setHighlighterColor(const QString &name)
{
    assign(m_highlighterColor, name);
}

void CanvasViewport::setThickness(int index)
{
    // Three thicknesses, 0 to 2, matching the tables in strokeWidth().
    assign(m_thickness, std::clamp(index, 0, 2));
}

double CanvasViewport::strokeWidth(std::optional<DrawTool> tool, int thickness)
{
    static constexpr double highlighter[] = {10, 16, 26};
    static constexpr double pen[] = {2, 3.5, 7};
    // Clamped again because callers pass their own index: a pen at 5 counts as 2 and gives 7. A
    // highlighter at 1 gives 16, and no tool at all gives the pen's widths.
    const int index = std::clamp(thickness, 0, 2);
    return tool == DrawTool::Highlighter ? highlighter[index] : pen[index];
}

void CanvasViewport::setAddingLink(bool adding)
{
    assign(m_addingLink, adding);
}

void CanvasViewport::setPlacingText(bool placing)
{
    assign(m_placingText, placing);
}

void CanvasViewport::setPresenting(bool presenting)
{
    assign(m_presenting, presenting);
}

void CanvasViewport::setPresentIndex(int index)
{
    assign(m_presentIndex, index);
}

void CanvasViewport::setPeeking(bool peeking)
{
    assign(m_peeking, peeking);
}

void CanvasViewport::setShowingFocusHint(bool showing)
{
    assign(m_showingFocusHint, showing);
}

void CanvasViewport::setZoom(double zoom)
{
    assign(m_view.zoom, zoom);
}

void CanvasViewport::setPan(const QSizeF &pan)
{
    assign(m_view.pan, pan);
}

void CanvasViewport::setView(const ViewState &view)
{
    // Two assignments, so up to two signals; at the first one the pan is new and the zoom still
    // the old.
    setPan(view.pan);
    setZoom(view.zoom);
}

void CanvasViewport::animateView(const ViewState &view, double duration)
{
    // Leaves before the announcement: with no change to follow, it would wait and colour some
    // later refresh.
    if (view == m_view)
        return;
    // Has to come before setView(): listeners collect the announcement and apply it to the change
    // that follows. Under Reduce Motion the view jumps.
    if (!ReduceMotion::isOn())
        Q_EMIT animating({ViewportAnimation::Subject::View, ViewportAnimation::Curve::EaseInOut, duration});
    setView(view);
}

void CanvasViewport::setZoomedImage(const std::optional<QUuid> &id)
{
    assign(m_zoomedImage, id);
}

void CanvasViewport::setImagePillVisible(bool visible)
{
    assign(m_imagePillVisible, visible);
}

QRectF CanvasViewport::visibleRect() const
{
    // The leading :: picks the free function; without it the name would find this method, which
    // takes no arguments.
    return ::visibleRect(m_view, m_size);
}

void CanvasViewport::zoom(double to, QPointF anchor)
{
    setView(zoomedAbout(m_view, to, anchor));
}

void CanvasViewport::resetZoom()
{
    setView({});
}

void CanvasViewport::snapZoom()
{
    const double snapped = snappedZoom(m_view.zoom);
    // Snaps about the middle of the view, as there is no pointer position to hold on to.
    if (snapped != m_view.zoom)
        zoom(snapped, QPointF(m_size.width() / 2, m_size.height() / 2));
}

void CanvasViewport::commit()
{
    // Snapped first, so that the zoom saved is the one the view ends up with. Without a store the
    // snap still takes place.
    snapZoom();
    if (!m_store)
        return;
    m_store->meta.zoom = m_view.zoom;
    m_store->meta.panX = m_view.pan.width();
    m_store->meta.panY = m_view.pan.height();
    m_store->saveMeta();
}

void CanvasViewport::apply(const CanvasMeta &meta)
{
    setView(loadedView(meta.zoom, meta.panX, meta.panY));
    // Transient, so loading a canvas does not write its meta back or use up one of the counted
    // hints.
    if (meta.focus.value_or(false))
        setFocus(true, true);
    else if (m_focus)
        setFocus(false, true);
}

void CanvasViewport::reveal(const std::optional<QRectF> &rect)
{
    if (!rect)
        return;
    // Only the pan moves; the zoom is kept.
    if (const std::optional<QSizeF> pan = revealPan(m_view, m_size, *rect))
        animateView({m_view.zoom, *pan}, 0.25);
}

void CanvasViewport::fitToContent()
{
    if (!m_store)
        return;
    if (const std::optional<QRectF> content = unionOfContent(m_store->items()))
        animateView(fittedView(*content, m_size), 0.3);
}

void CanvasViewport::showNotice(const std::optional<QString> &text)
{
    setNotice(text);
    // A new text gets its full time. While busy no timer starts here: setBusy() starts it once the
    // busy state ends.
    cancel(m_noticeWork);
    if (!busy())
        startNoticeTimer();
}

void CanvasViewport::startNoticeTimer()
{
    m_noticeWork = later(noticeSeconds, [](CanvasViewport &self) {
        // The notice fades the usual way even under Reduce Motion: nothing moves.
        Q_EMIT self.animating({ViewportAnimation::Subject::Notice, ViewportAnimation::Curve::Standard, 0.35});
        self.setNotice(std::nullopt);
    });
}

QList<QRectF> CanvasViewport::slideRects() const
{
    if (!m_store)
        return {};
    // Worked out anew at each call, so a running presentation follows frames that are added, moved
    // or deleted.
    QList<QRectF> frames;
    for (const CanvasItem &item : m_store->items()) {
        if (item.isFrame())
            frames.append(item.rect());
    }
    if (!frames.isEmpty())
        return slideOrder(frames);
    // A canvas without frames is one slide of everything on it.
    if (const std::optional<QRectF> content = unionOfContent(m_store->items()))
        return {*content};
    return {};
}

void CanvasViewport::startPresenting()
{
    const QList<QRectF> slides = slideRects();
    if (slides.isEmpty())
        return;
    // Saved before the focus and the view are changed below; stopPresenting() restores both.
    m_beforePresent = PresentStart {m_focus, m_view};
    m_presentCount = int(slides.size());
    setPresentIndex(0);
    // Transient: the focus setting saved with the canvas stays as it was.
    if (!m_focus)
        setFocus(true, true);
    // setFocus() has just scheduled the hint, which has no place over a slide.
    cancelFocusHint();
    setShowingFocusHint(false);
    setPresenting(true);
    // Needed here too: with focus mode already on, setFocus() was not called to do it.
    if (m_store)
        endSelectionAndEditing(*m_store);
    showSlide(slides.first());
}

void CanvasViewport::stepPresentation(int step)
{
    const QList<QRectF> slides = slideRects();
    if (!m_presenting || slides.isEmpty())
        return;
    m_presentCount = int(slides.size());
    // With five slides, a step forward from index 4 stays at 4. If only two are left by then, the
    // same step lands on 1.
    setPresentIndex(std::clamp(m_presentIndex + step, 0, m_presentCount - 1));
    // Stepping past either end shows the same slide again.
    showSlide(slides[m_presentIndex]);
}

void CanvasViewport::stopPresenting()
{
    if (!m_presenting)
        return;
    setPresenting(false);
    const std::optional<PresentStart> saved = std::exchange(m_beforePresent, std::nullopt);
    // Without a saved start there is no view to return to, so only focus mode is left.
    if (!saved) {
        setFocus(false, true);
        return;
    }
    // Someone who was in focus mode before presenting stays in it.
    if (!saved->focus)
        setFocus(false, true);
    animateView(saved->view, 0.3);
}

void CanvasViewport::showSlide(const QRectF &slide)
{
    animateView(slideView(slide, m_size), 0.35);
}

QList<CanvasItem> CanvasViewport::pictureOrder() const
{
    if (!m_store)
        return {};
    QList<CanvasItem> pictures;
    for (const CanvasItem &item : m_store->items()) {
        // Link cards carry a preview picture but are no pictures.
        if (item.imageName && !item.isLink())
            pictures.append(item);
    }
    return orderedInRows(pictures, 120, [](const CanvasItem &item) { return QPointF(item.x, item.y); });
}

std::optional<qsizetype> CanvasViewport::zoomedIndex(const QList<CanvasItem> &pictures) const
{
    // Empty when nothing is zoomed, and below also when the zoomed picture is no longer in the
    // list.
    if (!m_zoomedImage)
        return std::nullopt;
    for (qsizetype i = 0; i < pictures.size(); ++i) {
        if (pictures[i].id == *m_zoomedImage)
            return i;
    }
    return std::nullopt;
}

void CanvasViewport::zoomToImage(const QUuid &id)
{
    if (!m_store)
        return;
    const qsizetype index = m_store->indexOf(id);
    if (index < 0)
        return;
    const QRectF frame = m_store->items().at(index).rect();
    // Moving on from one zoomed picture to the next keeps the view from before the first.
    if (!m_zoomedImage)
        m_beforeImageZoom = m_view;
    // Set after the check above, which reads this same field to tell a first zoom from a step to
    // another picture.
    setZoomedImage(id);
    m_store->setEditingID(std::nullopt);
    m_store->setSelectedIDs({id});
    animateView(pictureView(frame, m_size, m_focus), 0.3);
    showImagePill();
}

void CanvasViewport::stepImageZoom(int step)
{
    if (!m_zoomedImage)
        return;
    const QList<CanvasItem> pictures = pictureOrder();
    const std::optional<qsizetype> i = zoomedIndex(pictures);
    if (!i)
        return;
    // With three pictures, a step forward from index 2 is held at 2; the view then stays and only
    // the pill is shown again.
    const qsizetype j = std::clamp<qsizetype>(*i + step, 0, pictures.size() - 1);
    if (j == *i)
        showImagePill();
    else
        zoomToImage(pictures[j].id);
}

void CanvasViewport::leaveImageZoom()
{
    if (!m_zoomedImage)
        return;
    setZoomedImage(std::nullopt);
    // The saved view is used once: taking it out leaves nothing behind for the next zoom.
    if (const std::optional<ViewState> saved = std::exchange(m_beforeImageZoom, std::nullopt))
        animateView(*saved, 0.3);
}

void CanvasViewport::dropImageZoom()
{
    if (!m_zoomedImage)
        return;
    // The view stays where it is, unlike in leaveImageZoom(), and the saved one is forgotten.
    setZoomedImage(std::nullopt);
    m_beforeImageZoom.reset();
}

void CanvasViewport::showImagePill()
{
    setImagePillVisible(true);
    // Stops the earlier countdown, so each step through the pictures gives the pill its full 2.2
    // seconds.
    if (m_pillWork)
        m_pillWork->cancel();
    // Outside focus mode the pill stays.
    if (!m_focus)
        return;
    m_pillWork = later(pillSeconds, [](CanvasViewport &self) {
        if (!ReduceMotion::isOn())
            Q_EMIT self.animating(
                {ViewportAnimation::Subject::ImagePill, ViewportAnimation::Curve::EaseOut, 0.4});
        self.setImagePillVisible(false);
    });
}

// `transient` marks a change the user did not ask to keep: it is not saved to the meta and its
// hint is not counted. The steps run even when the mode is already as asked.
void CanvasViewport::setFocus(bool on, bool transient)
{
    assign(m_focus, on);
    // Comes before the share dropdown is closed: with peeking off, setShowingShare() starts no new
    // hide.
    setPeeking(false);
    setShowingShare(false);
    if (on) {
        setDrawTool(std::nullopt);
        setAddingLink(false);
    }
    // Work left from before the change would otherwise show or hide the controls in the new mode.
    cancelShow();
    cancelHide();
    m_lastPeekZone.reset();
    if (on && m_store)
        endSelectionAndEditing(*m_store);
    if (!transient && m_store) {
        // Off is stored as no value, which apply() reads as false.
        m_store->meta.focus = on ? std::optional<bool>(true) : std::nullopt;
        m_store->saveMeta();
    }
    updateFocusHint(on, transient);
}

void CanvasViewport::cancelFocusHint()
{
    for (const WorkItemPtr &work : std::as_const(m_hintWork))
        work->cancel();
    m_hintWork.clear();
}

void CanvasViewport::updateFocusHint(bool on, bool transient)
{
    cancelFocusHint();
    setShowingFocusHint(false);
    if (!on)
        return;
    if (!transient) {
        Defaults &defaults = *platform().defaults;
        // Counted when it is scheduled: at 2 it is shown once more and 3 is stored, and the next
        // time returns here.
        const qint64 shown = defaults.intValue(focusHintCountKey).value_or(0);
        if (shown >= focusHintLimit)
            return;
        defaults.setInt(focusHintCountKey, shown + 1);
    }
    // Both delays run from now, so the hint appears after 0.5 seconds, goes at 4 and is seen for
    // 3.5.
    m_hintWork = {
        later(hintShowSeconds, [](CanvasViewport &self) { self.setShowingFocusHint(true); }),
        later(hintHideSeconds, [](CanvasViewport &self) { self.setShowingFocusHint(false); }),
    };
}

void CanvasViewport::cancelShow()
{
    cancel(m_showWork);
}

void CanvasViewport::cancelHide()
{
    cancel(m_hideWork);
    // Otherwise closing the share dropdown later would still act on a hide that has been called
    // off.
    m_hideHeldBack = false;
}

void CanvasViewport::scheduleHide()
{
    m_hideWork = later(peekHideSeconds, [](CanvasViewport &self) {
        // The controls stay while the share dropdown is open; closing it resumes the hide.
        if (self.m_showingShare) {
            // m_hideWork stays set on purpose: setShowingShare() clears it when it takes up the
            // hide again.
            self.m_hideHeldBack = true;
            return;
        }
        self.setPeeking(false);
        self.m_hideWork.reset();
    });
}

void CanvasViewport::peek(double fromTop, bool outside, double fromRight)
{
    if (!m_focus)
        return;
    const Pointer *pointer = platform().pointer;
    // Without a pointer service no button counts as pressed.
    const bool pressed = pointer && pointer->pressedButtons() != Qt::NoButton;
    const PeekZone zone = peekZone({fromTop, outside, fromRight}, pressed);
    // Noted for every report, since setShowingShare() asks for it when the dropdown closes.
    m_lastPeekZone = zone;
    switch (zone) {
    case PeekZone::Corner:
        cancelHide();
        // Reports keep coming while the pointer moves; the first one starts the 0.15 seconds and
        // the rest do not push them back.
        if (m_peeking || m_showWork)
            return;
        m_showWork = later(peekShowSeconds, [](CanvasViewport &self) {
            self.setPeeking(true);
            // Emptied so that a later visit to the corner can schedule again.
            self.m_showWork.reset();
        });
        return;
    // In between, things stay as they are: visible controls are not hidden and hidden ones do not
    // appear.
    case PeekZone::Band:
        cancelShow();
        cancelHide();
        return;
    case PeekZone::Away:
        // A pointer that only brushes the corner for less than the show delay brings nothing up.
        cancelShow();
        // A hide already waiting keeps its time: the controls go 0.4 seconds after the first
        // report from away, however many follow.
        if (!m_peeking || m_hideWork || m_showingShare)
            return;
        scheduleHide();
        return;
    }
}

void CanvasViewport::peekAt(const QRectF &windowFrame)
{
    const Pointer *pointer = platform().pointer;
    if (!pointer)
        return;
    // For callers that know only the window's frame: the distances are worked out from the
    // pointer's present position.
    const PeekReport report = peekReport(windowFrame, pointer->position());
    peek(report.fromTop, report.outside, report.fromRight);
}
