/*
 * Checks how the strip's title shares its room with the menus and buttons. The first test feeds
 * bare numbers and font metrics to the elision and folding rules, without a window. The second
 * opens a real canvas window, steps it through widths and looks, and reads back the label, the
 * menu bar and its overflow button. There the order is resize, run events, set the title, then
 * measure, because the layout depends on both the width and the text.
 */
#include "canvas/document/canvas_title_bar.h"
#include "canvas/document/canvas_toolbar.h"
#include "canvas/document/canvas_window.h"
#include "canvas_window_fixture.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QToolButton>

namespace {

// The mark as the label shows it, with its leading space, so that name + edited is the whole title
// and endsWith(edited) tests the mark complete.
const QString edited = QStringLiteral(" — Edited");

TEST(CanvasTitleRules, TheNameGivesWayAndTheEditedMarkStays)
{
    QFont font;
    font.setPixelSize(13);
    const QFontMetrics metrics(font);
    const QString name = QStringLiteral("Moodboard for the autumn collection");
    // The smallest width at which nothing is shortened. The comparison at this width proves the
    // limit is inclusive, and whole - 1 below is the first width that forces a cut.
    const int whole = metrics.horizontalAdvance(name + edited);
    EXPECT_EQ(elidedTitle(name, edited, metrics, whole), name + edited);
    EXPECT_EQ(elidedTitle(name, QString(), metrics, whole), name);
    // One pixel short, half the room, and just enough for two letters, the ellipsis and the mark.
    for (const int width :
        {whole - 1, whole / 2, metrics.horizontalAdvance(QStringLiteral("Mo\u2026") + edited)}) {
        const QString shown = elidedTitle(name, edited, metrics, width);
        EXPECT_TRUE(shown.endsWith(QStringLiteral("\u2026") + edited)) << width << shown.toStdString();
        // The part before the ellipsis must be the start of the name, so letters are dropped from
        // its end and not from its middle.
        EXPECT_TRUE(name.startsWith(shown.section(QChar(0x2026), 0, 0))) << shown.toStdString();
        EXPECT_LE(metrics.horizontalAdvance(shown), width);
    }
    // With room for the mark alone the answer is empty: a mark without a name is not shown.
    EXPECT_EQ(elidedTitle(name, edited, metrics, metrics.horizontalAdvance(edited)), QString())
        << "no letter of the name fits";
    EXPECT_EQ(elidedTitle(name, QString(), metrics, 2), QString());

    // The arguments are the room, the title's width and a least room. The menus fold when the room
    // is under the smaller of the last two: 170 is below 300 but not below 160, so they stay,
    // while 100 is below 120 and they fold. Negative room folds as well.
    EXPECT_FALSE(foldsMenus(400, 300, 160)) << "room for the whole title";
    EXPECT_FALSE(foldsMenus(170, 300, 160)) << "room enough for a long one shortened";
    EXPECT_TRUE(foldsMenus(100, 120, 160)) << "a short title would be cut";
    EXPECT_TRUE(foldsMenus(-20, 60, 160));
}

class CanvasTitleTest : public CanvasWindowFixture
{
};

} // namespace

// A short title shows at every width the window allows, with its edited mark whole: in a
// narrow window the menus fold into their overflow button to give it room, and still open.
TEST_F(CanvasTitleTest, AShortTitleShowsAtEveryWidthWithItsEditedMark)
{
    // Called for its effect: it creates the canvas controller before the document opens.
    canvas();
    CanvasDocument *document = newCanvas();
    activate(document);
    CanvasWindow *window = document->window();
    CanvasTitleBar *strip = window->titleBar();
    auto *label = strip->findChild<QLabel *>();
    ASSERT_TRUE(label);
    struct Title
    {
        QString name;
        bool edited;
    };
    const QList<Title> titles {{QStringLiteral("Untitled"), false}, {QStringLiteral("Untitled"), true},
        {QStringLiteral("Plans"), true}, {QStringLiteral("Moodboard for the autumn collection"), true}};
    for (const bool light : {false, true}) {
        document->store().setLight(light);
        m_fake.settle();
        for (const int width : {360, 400, 440, 520, 560, 760, 1000}) {
            window->resize(width, 520);
            QApplication::processEvents();
            for (const Title &title : titles) {
                strip->setTitle(title.name, title.edited);
                const std::string where = QStringLiteral("%1%2 at %3 px")
                                              .arg(title.name, title.edited ? edited : QString())
                                              .arg(width)
                                              .toStdString();
                ASSERT_TRUE(label->isVisible()) << where;
                const QString shown = label->text();
                EXPECT_EQ(shown.endsWith(edited), title.edited) << where << ": " << shown.toStdString();
                // "Untitled" has exactly 8 letters, so the two short names are held to showing
                // whole. Below 440 px an edited one may still be shortened.
                if (title.name.size() <= 8 && (!title.edited || width >= 440)) {
                    EXPECT_EQ(shown, strip->title()) << where;
                }
                const QRect place = label->geometry();
                EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), place.width()) << where;
                QList<QRect> taken {strip->menuBar()->geometry()};
                for (const char *name : {"theme", "focus", "pin", "more"})
                    taken.append(strip->button(name)->geometry());
                for (const QRect &control : taken)
                    EXPECT_FALSE(place.intersects(control)) << where;
            }
            // The title left by the loop above is the long edited one. Widths from 440 to 560 pin
            // neither state; there the overflow button only has to agree with menusFolded().
            if (width <= 400) {
                EXPECT_TRUE(strip->menusFolded()) << width;
            }
            if (width >= 760) {
                EXPECT_FALSE(strip->menusFolded()) << width;
            }
            // Folded, the menus wait behind the bar's overflow button, whole on the strip.
            const auto *overflow
                = strip->menuBar()->findChild<QToolButton *>(QStringLiteral("qt_menubar_ext_button"));
            ASSERT_TRUE(overflow);
            EXPECT_EQ(overflow->isVisible(), strip->menusFolded()) << width;
            if (strip->menusFolded()) {
                EXPECT_TRUE(
                    strip->rect().contains(QRect(overflow->mapTo(strip, QPoint(0, 0)), overflow->size())))
                    << width;
            }
            // Folded or not, every menu is reached from the bar.
            QList<QAction *> reached;
            for (QAction *action : strip->menuBar()->actions())
                reached.append(action);
            EXPECT_EQ(reached.size(), 3) << width;
            EXPECT_TRUE(strip->menuBar()->isVisible()) << width;
            if (width == 360 || width == 1000) {
                // The loop ended on the long title, so the short one is set again for the picture.
                strip->setTitle(QStringLiteral("Untitled"), true);
                QDir().mkpath(QStringLiteral(TAVELKO_BUILD_DIR "/screenshots"));
                EXPECT_TRUE(window->grab(QRect(0, 0, width, CanvasTitleBar::stripHeight))
                                .save(QStringLiteral(TAVELKO_BUILD_DIR "/screenshots/title-short-%1-%2.png")
                                          .arg(width)
                                          .arg(light ? QStringLiteral("light") : QStringLiteral("dark"))));
            }
        }
    }
}
