/*
 * Drives a template gallery laid over a real window and checks what it does when searched,
 * clicked, pointed at, scrolled, repainted and closed, then how a canvas window grows on its
 * screen. Input enters at the gallery or its child widgets. The results are read from the
 * viewport, which holds the query, section, focus and inspected template, from the signals the
 * fixture collects, or from pixels. Queued work and timed waits run when a test advances the fake
 * platform, so tests that need pictures write them to the cache folder first, then open the
 * gallery, then settle. The repaint tests also wait for real paint events, since they compare the
 * window's contents with a fresh rendering.
 */
#include "canvas/board/canvas_viewport.h"
#include "canvas/templates/template_gallery.h"
#include "canvas/templates/template_gallery_rules.h"
#include "canvas/templates/template_previews.h"
#include "canvas/templates/template_search.h"
#include "paint_recorder.h"
#include "platform/fake/fake_platform.h"
#include "platform/reduce_motion.h"
#include "ui/hover_name.h"

#include <QAbstractAnimation>
#include <QAccessible>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStyleHints>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

using T = CanvasTemplate;

// Animations move only when the test steps them.
class SteppedAnimations : public QAnimationDriver
{
public:
    // While installed, this driver supplies Qt's animation clock, so an instance has to live for
    // as long as a test wants to hold the animations. Leaving its scope gives the clock back.
    SteppedAnimations() { install(); }
    ~SteppedAnimations() override { uninstall(); }
    void step(qint64 ms)
    {
        // The time moves before advance(), because the animations read elapsed() during that call
        // and would otherwise see the old time.
        m_elapsed += ms;
        advance();
    }
    qint64 elapsed() const override { return m_elapsed; }

private:
    qint64 m_elapsed = 0;
};
namespace Rules = TemplateGalleryRules;

// The sixteen real previews, rendered once for the whole suite.
const QHash<CanvasTemplate, QByteArray> &renderedPreviews()
{
    // A function-local static runs the rendering on the first call only; later calls share the
    // same hash.
    static const QHash<CanvasTemplate, QByteArray> pngs = [] {
        QHash<CanvasTemplate, QByteArray> rendered;
        for (const CanvasTemplate tpl : CanvasTemplate::allCases())
            rendered.insert(tpl, TemplatePreviews::renderPNG(tpl));
        return rendered;
    }();
    return pngs;
}

// A gallery over a window of its own, on the viewport the canvas window would give it.
class TemplateGalleryTest : public ::testing::Test
{
protected:
    // Members are constructed in this order and destroyed in reverse, so the platform is there
    // before the objects below and outlives them.
    FakePlatform fake;
    TemplateSearch search {nullptr};
    // Kept so that the destructor can put back whichever search was installed before this test.
    TemplateSearch *previousSearch = TemplateSearch::install(&search);
    QTemporaryDir cache;
    // Takes its folder from `cache`, which therefore has to be declared above it.
    TemplatePreviews previews {cache.filePath(QStringLiteral("TemplatePreviews-v7"))};
    CanvasViewport viewport;
    QWidget window;
    TemplateGallery *gallery = new TemplateGallery(viewport, previews);
    QList<CanvasTemplate> used;
    int closings = 0;
    // The widget that last got an Enter event from pointTo(). A QPointer turns null if that widget
    // is destroyed, so no Leave event goes to a dead one.
    QPointer<QWidget> pointed;

    void SetUp() override
    {
        window.resize(1100, 820);
        gallery->showOver(&window);
        // Tests change the viewport directly as well as through the gallery; this connection is
        // what makes the gallery follow those changes.
        QObject::connect(&viewport, &CanvasViewport::changed, gallery, &TemplateGallery::refresh);
        QObject::connect(gallery, &TemplateGallery::useRequested, [this](T tpl) { used.append(tpl); });
        QObject::connect(gallery, &TemplateGallery::closed, [this] { ++closings; });
        window.show();
        window.activateWindow();
        // Keyboard focus needs an active window, so a test stops here if activation fails instead
        // of failing later at the field.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // The body runs before the members are destroyed, so the earlier search is back in place while
    // `search` still exists.
    ~TemplateGalleryTest() override { TemplateSearch::install(previousSearch); }

    // Fills the cache folder with one PNG per template, named after its case. Call it before
    // open(), so that the files are there when the worker reads the folder.
    void withRealPreviews()
    {
        QDir().mkpath(previews.folder());
        for (auto it = renderedPreviews().cbegin(); it != renderedPreviews().cend(); ++it) {
            QFile file(QDir(previews.folder()).filePath(it.key().caseName() + QStringLiteral(".png")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(it.value());
        }
    }
    // Runs only the work waiting on the main queue. Pictures are still unread afterwards; a test
    // gets them with runGlobal() followed by runPending(), or with settle().
    void open()
    {
        Rules::open(viewport);
        fake.fakeMainQueue.runPending();
    }
    // Layout rectangles are in panel points. The layout's own transform turns a rectangle's centre
    // into gallery coordinates, so callers need not know the panel's scale or position.
    QPoint at(const QRectF &panelRect) const
    {
        return gallery->currentLayout().toWindow.map(panelRect.center()).toPoint();
    }
    // Delivers the click straight to the gallery, even where a child widget covers the point;
    // clickThroughWindow() goes through the child instead.
    void click(const QRectF &panelRect) { QTest::mouseClick(gallery, Qt::LeftButton, {}, at(panelRect)); }
    // The index is a position among the cards now laid out, so a search changes which template it
    // refers to.
    QRectF card(int index) const { return gallery->currentLayout().cards.at(index); }
    // The widget the windowing system finds under the pointer at a control.
    QWidget *widgetAt(const QRectF &panelRect) const
    {
        QWidget *child = gallery->childAt(at(panelRect));
        return child ? child : gallery;
    }
    // The pointer moving onto a control from the one it was over.
    void pointTo(const QRectF &panelRect)
    {
        // The old widget hears Leave before the new one hears Enter, so a label belonging to the
        // old control can go away first.
        if (pointed) {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(pointed, &leave);
        }
        pointed = widgetAt(panelRect);
        const QPointF local = pointed->mapFrom(gallery, at(panelRect));
        // An enter event carries the same point three times: in the widget, in the window and on
        // the screen.
        QEnterEvent enter(local, pointed->mapTo(&window, local), pointed->mapToGlobal(local));
        QCoreApplication::sendEvent(pointed, &enter);
    }
    // A click delivered where the pointer is, passed on to the gallery as Qt passes it.
    void clickThroughWindow(const QRectF &panelRect)
    {
        QWidget *target = widgetAt(panelRect);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(gallery, at(panelRect)));
    }
    // The names of the hover labels showing now.
    QStringList shownLabels() const
    {
        QStringList names;
        for (const HoverName *name : gallery->findChildren<HoverName *>()) {
            if (name->shown())
                names.append(name->name());
        }
        return names;
    }
    double clickInterval() const
    {
        // Qt gives milliseconds and fake.advance() takes seconds. Dividing by 1000.0 keeps the
        // fraction: 400 becomes 0.4, not 0.
        return QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0;
    }

    // Scrolls the grid with the wheel, from its top, to `scroll` panel points.
    void scrollTo(double scroll)
    {
        const auto wheel = [this](double points) {
            const QPoint inGrid = at(card(0));
            // A negative vertical delta scrolls down. Points become pixels through the panel's
            // scale, so 90 points at a scale of 0.5 send -45. Rounding to whole pixels can leave
            // the scroll slightly off the requested value at other scales.
            const QPoint delta(0, -int(std::round(points * gallery->currentLayout().scale)));
            QWheelEvent event(inGrid, gallery->mapToGlobal(inGrid), delta, delta, Qt::NoButton,
                Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(gallery, &event);
        };
        // Asks for one point more than the way back, so rounding cannot leave the grid short of
        // its top: from 90 it asks for -91 and relies on the gallery stopping at 0.
        wheel(-gallery->scroll() - 1);
        wheel(scroll);
    }

    void saveScreenshot(const QString &name, double scale = 1)
    {
        // The image holds window size times scale in device pixels, so 1100 by 820 at 2 gives 2200
        // by 1640. Setting the pixel ratio keeps the painting in window coordinates.
        QImage image((QSizeF(window.size()) * scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(QColor(60, 64, 70));
        window.render(&image);
        const QString folder = QStringLiteral(TAVELKO_BUILD_DIR "/screenshots/templates");
        QDir().mkpath(folder);
        EXPECT_TRUE(image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
    }
};

} // namespace

TEST_F(TemplateGalleryTest, EachShowingRunsItsStepsAndFocusesTheField)
{
    QList<QSizeF> grown;
    // Replacing the hook records each requested size and leaves the test window as it is.
    gallery->growWindow = [&](const QSizeF &size) { grown.append(size); };
    withRealPreviews();
    // A leftover query, set before opening, shows that a showing starts with an empty one.
    viewport.setTemplateQuery(QStringLiteral("old"));
    open();

    EXPECT_TRUE(gallery->isVisible());
    EXPECT_EQ(grown, (QList<QSizeF> {{960, 720}}));
    EXPECT_TRUE(previews.started());
    EXPECT_EQ(viewport.templateQuery(), QString());
    EXPECT_TRUE(gallery->searchField()->hasFocus());
    // The cached pictures are read on a worker; the gallery shows placeholders until they arrive.
    EXPECT_TRUE(previews.images().isEmpty());
    // runGlobal() returns how many jobs it ran. The pictures reach the gallery's side through the
    // main queue, which is why runPending() has to follow before they can be counted.
    EXPECT_EQ(fake.fakeDispatcher.runGlobal(), 2); // the previews and the embedding's warm-up
    fake.fakeMainQueue.runPending();
    EXPECT_EQ(previews.images().size(), 16);

    Rules::close(viewport);
    EXPECT_FALSE(gallery->isVisible());
    EXPECT_EQ(closings, 1);
    open();
    EXPECT_EQ(grown.size(), 2);
    // The second showing queues one job where the first queued two, though it asks for the window
    // size and clears the query again.
    EXPECT_EQ(fake.fakeDispatcher.runGlobal(), 1);
    EXPECT_EQ(viewport.templateQuery(), QString());
}

TEST_F(TemplateGalleryTest, ChipsTypingAndClearing)
{
    open();
    // The chips stand in the order All, Design, Plan, Team, Build, so index 2 is Plan.
    click(gallery->currentLayout().chips.at(2));
    EXPECT_EQ(viewport.templateSection(), QStringLiteral("Plan"));
    EXPECT_EQ(viewport.visibleTemplates(),
        (QList<T> {T::ProjectBoard, T::SprintPlanning, T::UserJourney, T::Storyboard}));

    QTest::keyClicks(gallery->searchField(), QStringLiteral("kan"));
    EXPECT_EQ(viewport.templateQuery(), QStringLiteral("kan"));
    // Typing drops the section, and then not even All is selected. All comes back only when the
    // query is empty again, as checked after the clear button.
    EXPECT_FALSE(viewport.templateSection());
    for (const QString &chip : Rules::chips())
        EXPECT_FALSE(Rules::isChipSelected(viewport, chip));
    EXPECT_EQ(viewport.visibleTemplates().first(), T::ProjectBoard);
    EXPECT_TRUE(gallery->currentLayout().note.isEmpty());

    click(gallery->currentLayout().clearButton);
    EXPECT_EQ(viewport.templateQuery(), QString());
    EXPECT_EQ(gallery->searchField()->text(), QString());
    EXPECT_TRUE(Rules::isChipSelected(viewport, QStringLiteral("All")));
    EXPECT_EQ(viewport.visibleTemplates(), CanvasTemplate::catalogue());
}

TEST_F(TemplateGalleryTest, AQueryWithoutAGoodMatchShowsTheNoteOverTheClosestThree)
{
    open();
    QTest::keyClicks(gallery->searchField(), QStringLiteral("zzzz"));
    const TemplateGalleryLayout layout = gallery->currentLayout();
    EXPECT_FALSE(layout.note.isEmpty());
    EXPECT_EQ(layout.cards.size(), 3);
    EXPECT_GT(layout.cards.first().top(), layout.note.bottom());
}

TEST_F(TemplateGalleryTest, ASingleClickOpensThePageOnlyOnceNoDoubleClickCanFollow)
{
    open();
    click(card(1));
    // Stops 0.01 s short of the double-click interval, and the next step goes 0.01 s past it. With
    // an interval of 400 ms the checks fall at 0.39 s and 0.41 s.
    fake.advance(clickInterval() - 0.01);
    EXPECT_FALSE(viewport.templateInspecting());
    fake.advance(0.02);
    EXPECT_EQ(viewport.templateInspecting(), CanvasTemplate::catalogue().at(1));
    EXPECT_EQ(viewport.templateFocus(), 1);
    EXPECT_FALSE(gallery->searchField()->isVisible());

    // Going back returns to the grid with the same card focused, so the user's place is kept.
    click(gallery->currentLayout().backButton);
    EXPECT_FALSE(viewport.templateInspecting());
    EXPECT_EQ(viewport.templateFocus(), 1);
    EXPECT_TRUE(used.isEmpty());
}

TEST_F(TemplateGalleryTest, ADoubleClickUsesTheTemplateOnceAndOpensNothing)
{
    open();
    // Qt sends an ordinary press and release ahead of the double click, which alone would count as
    // a single click. The second of fake time that follows would let a still pending page opening
    // come through.
    QTest::mouseDClick(gallery, Qt::LeftButton, {}, at(card(1)));
    fake.advance(1);
    EXPECT_EQ(used, (QList<T> {CanvasTemplate::catalogue().at(1)}));
    EXPECT_FALSE(viewport.templateInspecting());
}

TEST_F(TemplateGalleryTest, TheSmallButtonsNameThemselvesAfterTheDelayAndStillClick)
{
    fake.memoryDefaults.setBool(ReduceMotion::key, true); // the label shows at once, for the picture
    withRealPreviews();
    open();
    fake.settle();
    pointTo(gallery->currentLayout().closeButton);
    fake.advance(HoverName::delay - 0.01);
    EXPECT_EQ(shownLabels(), QStringList());
    fake.advance(0.02);
    ASSERT_EQ(shownLabels(), QStringList {"Close (Esc)"});
    const QRectF button = gallery->currentLayout().windowRect(gallery->currentLayout().closeButton);
    const QList<HoverName *> names = gallery->findChildren<HoverName *>();
    // The search cannot come up empty: the assertion above has shown that exactly one label is
    // visible.
    const QWidget *shown
        = (*std::find_if(names.begin(), names.end(), [](auto *n) { return n->shown(); }))->label();
    // The label is mapped into window coordinates to be comparable with the button's window
    // rectangle.
    const QRect label(shown->mapTo(&window, QPoint()), shown->size());
    EXPECT_GT(label.top(), button.bottom());
    // Keeps the label clear of the window's right edge. At a width of 1100 its last pixel column
    // may be at most 1092.
    EXPECT_LE(label.right(), window.width() - 8);
    saveScreenshot(QStringLiteral("close-label@2x"), 2);

    // The clear button is there, and named, only while a query is typed.
    pointTo(gallery->currentLayout().chips.at(0));
    EXPECT_EQ(shownLabels(), QStringList());
    QTest::keyClicks(gallery->searchField(), QStringLiteral("kan"));
    pointTo(gallery->currentLayout().clearButton);
    fake.advance(HoverName::delay + 0.01);
    EXPECT_EQ(shownLabels(), QStringList {"Clear search"});
    clickThroughWindow(gallery->currentLayout().clearButton);
    EXPECT_EQ(viewport.templateQuery(), QString());
    // No time is advanced after the click, so the label has to go together with its button and not
    // after a delay.
    EXPECT_EQ(shownLabels(), QStringList());

    // A template's page has the close button too.
    viewport.setTemplateInspecting(T::ProjectBoard);
    pointTo(gallery->currentLayout().closeButton);
    fake.advance(HoverName::delay + 0.01);
    EXPECT_EQ(shownLabels(), QStringList {"Close (Esc)"});
    clickThroughWindow(gallery->currentLayout().closeButton);
    EXPECT_FALSE(viewport.showingTemplates());
    EXPECT_EQ(closings, 1);
}

TEST_F(TemplateGalleryTest, TheWheelScrollsTheGridWithinItsContent)
{
    open();
    const QPoint inGrid = at(card(0));
    // The event carries a pixel delta of 60 and an angle delta of 120, and the pixels must win.
    // Dividing by the scale turns them into panel points: 60 pixels at a scale of 0.5 are 120
    // points.
    QWheelEvent down(inGrid, gallery->mapToGlobal(inGrid), QPoint(0, -60), QPoint(0, -120), Qt::NoButton,
        Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(gallery, &down);
    EXPECT_NEAR(gallery->scroll(), 60 / gallery->currentLayout().scale, 1e-9);
    // A hundred more events ask for 6000 pixels, so the scroll should come to rest at the layout's
    // limit.
    for (int i = 0; i < 100; ++i)
        QCoreApplication::sendEvent(gallery, &down);
    EXPECT_NEAR(gallery->scroll(), gallery->currentLayout().maxScroll(), 1e-9);
}

// The grid scrolled through its whole length by wheel notches, over either canvas look and at
// both pixel ratios, each time with no picture kept yet, as when the gallery first shows: the cards, their texts and shadows are made into the kept pictures while
// the frames are painted. Each frame looks as it does when painted again from the kept pictures.
TEST_F(TemplateGalleryTest, ScrollingThroughTheWholeGridPaintsEveryFrameWhole)
{
    struct Case
    {
        QString name;
        QColor canvas;
        double ratio;
    };
    const QColor dark = QColor::fromRgbF(0.11f, 0.11f, 0.12f);
    const QColor light = Qt::white;
    QList<Case> cases;
    for (const double ratio : {1.0, 2.0}) {
        cases.append({QStringLiteral("dark"), dark, ratio});
        cases.append({QStringLiteral("light"), light, ratio});
    }
    withRealPreviews();
    open();
    fake.settle();
    ASSERT_EQ(previews.images().size(), 16);
    gallery->setFocus();
    int size = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 @%2x").arg(c.name).arg(c.ratio).toStdString());
        // A new size keeps nothing of the last one's pictures.
        window.resize(960 + 8 * size++, 720);
        scrollTo(0);
        const auto paint = [&] {
            QImage frame((QSizeF(window.size()) * c.ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            frame.setDevicePixelRatio(c.ratio);
            frame.fill(c.canvas);
            // DrawChildren without the window background leaves the canvas colour visible wherever
            // the gallery is transparent.
            gallery->render(&frame, QPoint(), QRegion(), QWidget::DrawChildren);
            return frame;
        };
        int frames = 0;
        int unlike = 0;
        // The first painting may have to make pictures and the second finds them kept. Differences
        // are counted, not asserted, so that one message can tell how many frames were affected.
        const auto paintTwice = [&] {
            ++frames;
            const QImage first = paint();
            if (first != paint())
                ++unlike;
        };
        paintTwice();
        const double end = gallery->currentLayout().maxScroll();
        // Without anything to scroll the loop below would not run, and the case would prove
        // nothing.
        ASSERT_GT(end, 0);
        const QPoint inGrid = at(card(0));
        // An empty pixel delta makes this a plain mouse wheel notch, where 120 is Qt's value for
        // one step.
        QWheelEvent notch(inGrid, gallery->mapToGlobal(inGrid), QPoint(), QPoint(0, -120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        // The frame limit ends the loop if the grid stops moving early; the check of the final
        // scroll then reports it.
        while (gallery->scroll() < end && frames < 100) {
            QCoreApplication::sendEvent(gallery, &notch);
            paintTwice();
        }
        EXPECT_EQ(gallery->scroll(), end);
        EXPECT_GT(frames, 8);
        EXPECT_EQ(unlike, 0) << "of " << frames << " frames";
    }
}

TEST_F(TemplateGalleryTest, ABackdropClickCloses)
{
    open();
    // A one-point rectangle 40 points above and to the left of the panel's corner, so its centre
    // falls on the backdrop.
    click(QRectF(gallery->currentLayout().panel.topLeft() - QPointF(40, 40), QSizeF(1, 1)));
    EXPECT_FALSE(viewport.showingTemplates());
    EXPECT_FALSE(gallery->isVisible());
    EXPECT_EQ(closings, 1);
    EXPECT_TRUE(used.isEmpty());
}

TEST_F(TemplateGalleryTest, ScreenshotsWithRealPreviews)
{
    withRealPreviews();
    open();
    // Taken before settle(), while the pictures are still unread.
    saveScreenshot(QStringLiteral("placeholders"));
    fake.settle();
    EXPECT_EQ(previews.images().size(), 16);
    saveScreenshot(QStringLiteral("browse"));
    saveScreenshot(QStringLiteral("browse@2x"), 2);

    QTest::keyClicks(gallery->searchField(), QStringLiteral("zzzz"));
    saveScreenshot(QStringLiteral("search-note"));
    viewport.setTemplateQuery(QString());

    viewport.setTemplateInspecting(T::ProjectBoard);
    saveScreenshot(QStringLiteral("detail"));
    saveScreenshot(QStringLiteral("detail@2x"), 2);
    viewport.setTemplateInspecting(std::nullopt);

    {
        // Halfway through the focused look moving to the next card.
        SteppedAnimations animations;
        viewport.setTemplateFocus(1);
        // The picture is taken 41 ms in, while the look is between two cards. The longer step
        // afterwards carries the move on before the stepped clock is given up.
        animations.step(1);
        animations.step(40);
        saveScreenshot(QStringLiteral("focus-moving@2x"), 2);
        animations.step(200);
    }

    window.resize(560, 460);
    saveScreenshot(QStringLiteral("small-window"));
    saveScreenshot(QStringLiteral("small-window@2x"), 2);
}

TEST_F(TemplateGalleryTest, ControlsAndCardsAreButtonsForAssistiveTechnology)
{
    open();
    QAccessibleInterface *element = QAccessible::queryAccessibleInterface(gallery);
    ASSERT_NE(element, nullptr);
    // Gathered afresh on each call, because the children differ between the grid and a template's
    // page.
    auto buttons = [&] {
        QList<QAccessibleInterface *> found;
        for (int i = 0; i < element->childCount(); ++i) {
            if (element->child(i)->role() == QAccessible::Button)
                found.append(element->child(i));
        }
        return found;
    };
    QList<QAccessibleInterface *> browse = buttons();
    // Six controls, Close and the five chips, come before the sixteen cards. There is no clear
    // button without a query.
    ASSERT_EQ(browse.size(), 6 + 16);
    QStringList names;
    for (QAccessibleInterface *button : browse.mid(0, 6))
        names.append(button->text(QAccessible::Name));
    EXPECT_EQ(names, (QStringList {"Close", "All", "Design", "Plan", "Team", "Build"}));
    QAccessibleInterface *moodBoard = browse.at(7);
    EXPECT_EQ(moodBoard->text(QAccessible::Name),
        QStringLiteral("Mood Board. Collect a look: photos, colours and one idea"));
    // Mood Board is button 7 of 22, and 22 - 7 = 15, so the match shows that the cards are the
    // element's last children, in order.
    EXPECT_EQ(element->indexOfChild(moodBoard), element->childCount() - 15);
    // Accessible rectangles are in screen coordinates, so the gallery's own rectangle is moved
    // there first.
    EXPECT_TRUE(moodBoard->rect().intersects(gallery->rect().translated(gallery->mapToGlobal(QPoint()))));
    QAccessibleActionInterface *actions = browse.at(8)->actionInterface();
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(
        actions->actionNames(), (QStringList {QAccessibleActionInterface::pressAction(), "Use Template"}));

    actions->doAction(QStringLiteral("Use Template"));
    EXPECT_EQ(used, (QList<T> {T::FontPairings}));
    // Pressing opens the page at once. Unlike a mouse click it does not wait for the double-click
    // interval, so no time is advanced here.
    actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(viewport.templateInspecting(), T::FontPairings);

    QList<QAccessibleInterface *> detail = buttons();
    ASSERT_EQ(detail.size(), 3);
    EXPECT_EQ(detail.at(2)->text(QAccessible::Name), QStringLiteral("Use Template"));
    detail.at(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(used, (QList<T> {T::FontPairings, T::FontPairings}));
    // The page's first button leads back to the grid, and its last one uses the template.
    detail.at(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(viewport.templateInspecting());
}

TEST(GrowCanvasWindow, AWindowGrowsOnItsScreenKeepingItsTopLeftCorner)
{
    FakePlatform fake;
    fake.fakeScreens.list = {{QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 870)}};
    QWidget window;
    window.setGeometry(100, 50, 600, 400);
    growCanvasWindow(&window, {960, 720});
    EXPECT_EQ(window.geometry(), QRect(100, 50, 960, 720));
    // A window that already has the requested size must stay as it is.
    growCanvasWindow(&window, {960, 720});
    EXPECT_EQ(window.geometry(), QRect(100, 50, 960, 720));

    window.setGeometry(1000, 500, 300, 200);
    growCanvasWindow(&window, {960, 720});
    // From (1000, 500) the grown window would reach 1960 by 1220 on a screen of 1440 by 900. It
    // moves only as far as needed: 1440 - 960 = 480 and 900 - 720 = 180. The height that counts is
    // the full 900, not the 870 of the second rectangle.
    EXPECT_EQ(window.geometry(), QRect(480, 180, 960, 720));
}

// The frames the gallery paints while browsing, against the frames it painted when its backdrop,
// shadow and panel were one picture laid over the whole window: cheaper painting must not change
// a pixel the user sees, over either canvas look, scrolled, with a card focused or easing, and
// in a narrow window at both pixel ratios.
TEST_F(TemplateGalleryTest, BrowseFramesKeepTheirPixels)
{
    struct Case
    {
        QString name;
        QSize window;
        QColor canvas;
        // In panel points, as scrollTo() takes it.
        double scroll;
        // The card focused before `focus`, whose look eases to it over `easedMs`.
        int previousFocus;
        int focus;
        // Zero means the look has arrived; the test then steps a whole second.
        int easedMs;
        double ratio;
    };
    const QColor dark = QColor::fromRgbF(0.11f, 0.11f, 0.12f);
    const QColor light = Qt::white;
    const QList<Case> cases {
        {QStringLiteral("dark"), {960, 720}, dark, 0, -1, -1, 0, 1},
        {QStringLiteral("light-scrolled-focused"), {960, 720}, light, 150, -1, 2, 0, 1},
        {QStringLiteral("light-focus-moving"), {960, 720}, light, 60, 1, 2, 40, 1},
        {QStringLiteral("dark-narrow"), {560, 460}, dark, 80, -1, 3, 0, 1},
        {QStringLiteral("light-narrow@2x"), {560, 460}, light, 80, 0, 1, 60, 2},
    };
    withRealPreviews();
    open();
    fake.settle();
    ASSERT_EQ(previews.images().size(), 16);
    // The field's blinking caret is no part of the frame.
    gallery->setFocus();
    const QString references = qEnvironmentVariable("TAVELKO_SOURCE_DIR")
        + QStringLiteral("/tests/canvas/templates/gallery_frames/");
    const QString folder = QStringLiteral(TAVELKO_BUILD_DIR "/screenshots/templates");
    QDir().mkpath(folder);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        window.resize(c.window);
        {
            SteppedAnimations animations;
            // The earlier focus gets a full second to settle, so the easing that follows starts
            // from a finished look and gives the same frame on each run.
            viewport.setTemplateFocus(c.previousFocus);
            animations.step(1);
            animations.step(1000);
            viewport.setTemplateFocus(c.focus);
            animations.step(1);
            animations.step(c.easedMs > 0 ? c.easedMs : 1000);
        }
        // Comes after the focus changes. scrollTo() starts from the top, so any offset they left
        // behind does not matter.
        scrollTo(c.scroll);

        QImage frame((QSizeF(c.window) * c.ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        frame.setDevicePixelRatio(c.ratio);
        frame.fill(c.canvas);
        gallery->render(&frame, QPoint(), QRegion(), QWidget::DrawChildren);
        // Saved before the comparison, so the frame can be looked at even when the reference is
        // absent or differs.
        EXPECT_TRUE(frame.save(folder + QStringLiteral("/frame-") + c.name + QStringLiteral(".png")));

        // Brought to the frame's own format, so that the raw pixels below can be compared channel
        // by channel.
        const QImage reference = QImage(references + c.name + QStringLiteral(".png"))
                                     .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // A reference that cannot be loaded has no size and ends up here too. Skipping the case
        // also keeps the loops below from reading beyond a smaller image.
        if (reference.size() != frame.size()) {
            ADD_FAILURE() << "no reference frame of this size";
            continue;
        }
        // The references were drawn on one processor; Qt's blends and smooth scaling may round
        // a level or two apart on another. A change the eye could see is well beyond that.
        constexpr int rounding = 6;
        int differing = 0;
        int largest = 0;
        QPoint first(-1, -1);
        for (int y = 0; y < frame.height(); ++y) {
            const auto *made = reinterpret_cast<const QRgb *>(frame.constScanLine(y));
            const auto *kept = reinterpret_cast<const QRgb *>(reference.constScanLine(y));
            for (int x = 0; x < frame.width(); ++x) {
                // A pixel is judged by its worst channel, alpha included: 100 against 106 passes,
                // 100 against 107 counts as differing.
                const int difference = std::max({std::abs(qRed(made[x]) - qRed(kept[x])),
                    std::abs(qGreen(made[x]) - qGreen(kept[x])), std::abs(qBlue(made[x]) - qBlue(kept[x])),
                    std::abs(qAlpha(made[x]) - qAlpha(kept[x]))});
                if (difference <= rounding)
                    continue;
                // The count is tested before it goes up, so only the first differing pixel is
                // remembered for the message.
                if (differing++ == 0)
                    first = QPoint(x, y);
                largest = std::max(largest, difference);
            }
        }
        EXPECT_EQ(differing, 0) << "first at " << first.x() << ", " << first.y() << ", by up to " << largest;
    }
}

namespace {

// What the window shows now, and what a whole repaint of it would show.
std::pair<QImage, QImage> shownAndWhole(QWidget &window)
{
    // The first image is read from the screen and the second is painted anew by grab(). Both
    // become RGB32, so that format and alpha play no part in the comparison.
    return {window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32),
        window.grab().toImage().convertToFormat(QImage::Format_RGB32)};
}

// A board under the gallery: one colour and one mark, repainted where they change.
class BoardBeneath : public QWidget
{
public:
    explicit BoardBeneath(QWidget *window)
        : QWidget(window)
    {
        // The size is taken once. Whoever resizes the window has to set the board's geometry
        // again.
        setGeometry(window->rect());
    }
    // Changing the colour or the mark paints nothing by itself; the caller has to follow it with
    // update() for the part concerned.
    QColor colour = QColor::fromRgbF(0.11f, 0.11f, 0.12f);
    QRect mark;

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Qt clips the painter to the region being updated, so filling everything still changes
        // only the part asked for.
        QPainter p(this);
        p.fillRect(rect(), colour);
        p.fillRect(mark, Qt::white);
    }
};

} // namespace

// A scroll repaints only the grid, and the window then shows what a whole repaint would: nothing
// that moved is left behind outside the part repainted.
TEST_F(TemplateGalleryTest, ABrowseStepRepaintsOnlyTheGridAndLeavesNothingBehind)
{
    const QList<QSize> windows {{960, 720}, {560, 460}};
    withRealPreviews();
    open();
    fake.settle();
    gallery->setFocus();
    for (const QSize &size : windows) {
        SCOPED_TRACE(size.width());
        window.resize(size);
        {
            // The paint caused by the new size is waited for here, so that it does not count
            // towards the scroll recorded next.
            PaintRecorder settled(gallery);
            gallery->update();
            ASSERT_TRUE(waitForPaint(settled));
        }
        PaintRecorder recorder(gallery);
        scrollTo(gallery->scroll() + 90);
        ASSERT_TRUE(waitForPaint(recorder));
        // Subtracting the browsing area must leave an empty region, meaning that no painted part
        // lay outside it.
        EXPECT_EQ(recorder.painted.subtracted(gallery->browsingArea()), QRegion());
        const auto [shown, whole] = shownAndWhole(window);
        EXPECT_EQ(shown, whole);
    }
}

// Browse steps copy the board beneath the grid as it was last painted whole; once the board
// changes there, or the window's size does, the next step shows the board as it is now.
TEST_F(TemplateGalleryTest, BrowseStepsShowTheBoardBeneathAsItIsNow)
{
    struct Case
    {
        QString name;
        std::function<void(BoardBeneath &)> change;
    };
    const QList<Case> cases {
        {QStringLiteral("a mark drawn under the grid"),
            [this](BoardBeneath &board) {
                // The mark's top left corner sits at the middle of the browsing area, so the steps
                // pass over it.
                board.mark = QRect(gallery->browsingArea().center(), QSize(160, 120));
                board.update(board.mark);
            }},
        {QStringLiteral("the light look"),
            [](BoardBeneath &board) {
                board.colour = Qt::white;
                board.update();
            }},
        {QStringLiteral("a smaller window"),
            [this](BoardBeneath &board) {
                // From 960 by 720 to 820 by 620. The window is not set back, so this case stands
                // last; the others need the starting size.
                window.resize(window.size() - QSize(140, 100));
                board.setGeometry(window.rect());
            }},
    };
    window.resize(960, 720);
    withRealPreviews();
    open();
    fake.settle();
    gallery->setFocus();
    // The recorder exists before the action runs, so a paint that happens during the action is not
    // missed.
    const auto paintedAfter = [](QWidget *widget, const std::function<void()> &action) {
        PaintRecorder recorder(widget);
        action();
        return waitForPaint(recorder);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        BoardBeneath board(&window);
        // stackUnder() works between siblings, so the board is a child of the same window as the
        // gallery.
        board.stackUnder(gallery);
        board.show();
        // A whole paint and then one step leave the gallery holding a copy of the old board, which
        // the change below has to make out of date.
        ASSERT_TRUE(paintedAfter(gallery, [this] { gallery->update(); }));
        ASSERT_TRUE(paintedAfter(gallery, [this] { scrollTo(40); }));

        // Waiting for the board's own paint puts the change in an earlier frame than the next
        // step. The test after this one leaves that wait out.
        ASSERT_TRUE(paintedAfter(&board, [&] { c.change(board); }));
        ASSERT_TRUE(paintedAfter(gallery, [this] { scrollTo(130); }));
        const auto [shown, whole] = shownAndWhole(window);
        EXPECT_EQ(shown, whole);
    }
}

// A change beneath in the very frame of a step is copied over by the step; it shows once
// browsing rests.
TEST_F(TemplateGalleryTest, AChangeBeneathInAStepsOwnFrameShowsOnceBrowsingRests)
{
    window.resize(960, 720);
    withRealPreviews();
    open();
    fake.settle();
    gallery->setFocus();
    BoardBeneath board(&window);
    board.stackUnder(gallery);
    board.show();
    PaintRecorder whole(gallery);
    gallery->update();
    ASSERT_TRUE(waitForPaint(whole));
    PaintRecorder first(gallery);
    scrollTo(40);
    ASSERT_TRUE(waitForPaint(first));

    PaintRecorder step(gallery);
    board.mark = QRect(gallery->browsingArea().center(), QSize(160, 120));
    // Nothing waits between this update and the scroll, so both are pending together when the
    // window next paints.
    board.update(board.mark);
    scrollTo(130);
    ASSERT_TRUE(waitForPaint(step));
    PaintRecorder resting(gallery);
    // One second of fake time lets browsing come to rest, and the paint recorded here is the one
    // that brings the mark into view.
    fake.advance(1);
    ASSERT_TRUE(waitForPaint(resting));
    const auto [shown, repainted] = shownAndWhole(window);
    EXPECT_EQ(shown, repainted);
}
