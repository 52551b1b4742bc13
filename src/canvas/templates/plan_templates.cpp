/*
 * Builds four ready-made planning boards as flat lists of canvas items. Each board function starts
 * a TemplateBoard at the anchor, adds texts, notes, frames and pictures at coordinates fixed in
 * the code, joins some of them with arrows and returns what take() gives. An arrow names its two
 * ends by number, and the numbers follow the order of the calls counted from 1, so adding,
 * removing or moving a call above an arrow means renumbering it. Frames are added before the notes
 * that lie on them. The storyboard also sets a hand-drawn sketch on one of its notes.
 */
#include "canvas/model/canvas_item.h"
#include "canvas/templates/mark_sketch.h"
#include "canvas/templates/template_board.h"
#include "canvas/templates/template_lists.h"
#include "canvas/templates/template_names.h"

namespace TemplateLists {
namespace {

// The film's end card: the sun rising over water on a wide screen, the logo box and notes beside it.
QList<NoteMark> endCardSketch()
{
    // The half sun over the horizon. Start and end are the ellipse's far left and right, 0.34735
    // minus and plus 0.06915, and the turn is clockwise, so the stroke goes over the top; the
    // middle point lies at the top, 0.6079 - 0.1338 = 0.4741. The radii differ because x and y are
    // fractions of different lengths: on the 352 by 184 note they come to about 24.3 and 24.6,
    // which looks round.
    const sketch::Ellipse sun {{0.34735, 0.6079}, {0.06915, 0.1338}, {0.2782, 0.6062}, {0.4165, 0.6096},
        false, QPointF(0.348, 0.4741)};
    // span() takes left, right, top, bottom, unlike QRectF. Seeds are 2100 plus the mark's place
    // in the list, so the logo box, eleventh, has 2111; a new seed changes the wobble. The screen
    // outline ends a little past its start, as a pen would. The horizon is two strokes with a gap
    // from 0.2784 to 0.4148 for the sun, and the highlighter runs across that gap. The last two
    // marks form one arrow: the head's middle point repeats the curve's end, 0.4489, 0.7609, so
    // they have to move together.
    return {
        inkMark(3,
            sketch::polyline(
                {{0.0497, 0.2955}, {0.6222, 0.2935}, {0.6222, 0.9022}, {0.0568, 0.9022}, {0.0545, 0.2799}},
                69, span(0.0497, 0.6235, 0.2799, 0.9078), 0.003, 2101)),
        inkMark(2.5,
            sketch::polyline(
                {{0.0682, 0.6041}, {0.2784, 0.6062}}, 11, span(0.0682, 0.2784, 0.596, 0.6141), 0.005, 2102)),
        inkMark(2.5,
            sketch::polyline(
                {{0.4148, 0.6087}, {0.6108, 0.6071}}, 7, span(0.4148, 0.6108, 0.6033, 0.6143), 0.004, 2103)),
        inkMark(2.5, sketch::ellipse(sun, 15, span(0.2782, 0.4165, 0.4741, 0.6096), 0.02, 2104)),
        inkMark(2.5, {0.2665, 0.5529, 0.2568, 0.5468, 0.2451, 0.5381}),
        inkMark(2.5, {0.2977, 0.4751, 0.293, 0.4587, 0.2847, 0.4395}),
        inkMark(2.5, {0.3466, 0.4457, 0.3494, 0.4257, 0.3466, 0.4022}),
        inkMark(2.5, {0.3955, 0.4751, 0.3993, 0.4573, 0.4085, 0.4395}),
        inkMark(2.5, {0.4267, 0.5529, 0.4365, 0.5412, 0.448, 0.5381}),
        highlighterMark("tint-peach", 10,
            {0.2784, 0.6087, 0.304, 0.6079, 0.3357, 0.6111, 0.358, 0.6039, 0.3875, 0.6035, 0.4148, 0.6087}),
        inkMark(2.5,
            sketch::polyline(
                {{0.2543, 0.6996}, {0.4268, 0.7012}, {0.4268, 0.8262}, {0.2611, 0.8262}, {0.2636, 0.6821}},
                17, span(0.2543, 0.4318, 0.6821, 0.8304), 0.003, 2111)),
        inkMark(2.5,
            {0.2841, 0.7515, 0.3019, 0.768, 0.3198, 0.7536, 0.3377, 0.7741, 0.3555, 0.7504, 0.3734, 0.7757,
                0.3912, 0.7534, 0.4091, 0.7744}),
        inkMark(2.5,
            {0.0852, 0.6681, 0.108, 0.684, 0.1307, 0.6624, 0.1534, 0.6828, 0.1761, 0.6615, 0.1989, 0.6821,
                0.2216, 0.6629}),
        inkMark(2.5,
            {0.4716, 0.711, 0.4966, 0.7292, 0.5216, 0.7067, 0.5466, 0.7261, 0.5716, 0.7074, 0.5966, 0.7297}),
        inkMark(2.5,
            {0.1136, 0.8396, 0.1386, 0.8531, 0.1636, 0.8409, 0.1886, 0.8557, 0.2136, 0.8398, 0.2386, 0.8555}),
        inkMark(2.5,
            sketch::zigzag(
                {0.6818, 0.3438}, {0.9375, 0.3747}, 12, span(0.6818, 0.9375, 0.3438, 0.3747), 2116)),
        inkMark(2.5,
            sketch::zigzag(
                {0.6818, 0.4248}, {0.9034, 0.4476}, 10, span(0.6818, 0.9034, 0.4204, 0.4493), 2117)),
        inkMark(2.5,
            sketch::zigzag({0.6818, 0.503}, {0.8523, 0.5192}, 8, span(0.6818, 0.8523, 0.4986, 0.5235), 2118)),
        inkMark(2.5,
            sketch::curve({0.7443, 0.6087}, {0.5, 0.6087}, {0.4489, 0.7609}, 13,
                span(0.4489, 0.7443, 0.6087, 0.7609), 0.003, 2119)),
        inkMark(2.5, {0.4621, 0.7256, 0.4489, 0.7609, 0.4716, 0.7632}),
    };
}

} // namespace

// The stage notes and the columns share the same sides, -690 to 690: four notes of 300 with gaps
// of 60, then three frames of 440 with gaps of 30, both 1380 wide. Extra width for one item has to
// come out of the gaps, or the edges stop lining up.
QList<CanvasItem> projectBoard(QPointF anchor)
{
    using namespace TemplateNames;
    TemplateBoard b(anchor);
    const TextStyle caption = TextStyle("Avenir Next", 16).coloured(grey);

    b.text(-690, -434, 760, 64, TextStyle("Avenir Next", 36).inBold(), studio() + " website launch");
    b.text(-690, -368, 760, 36, caption, "Small studio, big photos, one clear way to buy.");
    b.text(530, -446, 160, 147, TextStyle("Futura", 96).inBold().coloured(accent).aligned("right"), "12");
    // Right-aligned to end at 280 + 250 = 530, where the box of the big number begins, so the two
    // read as one. The style is const, so this alignment applies here and leaves caption as it
    // was.
    b.text(280, -400, 250, 58, caption.aligned("right"), "days to launch\n14 March");

    b.solidNote(-690, -254, 300, 110, "stone", "1. Look", "Done. Mood board and palette are approved.");
    b.solidNote(-330, -254, 300, 110, "peach", "2. Build", "Now. Home, shop and product pages.");
    b.solidNote(30, -254, 300, 110, "peri", "3. Fill", "Next. Photos, words and prices.");
    b.solidNote(390, -254, 300, 110, "lilac", "4. Launch", "14 March. Test, then switch the domain.");

    // Notes sit 24 in from the frame's sides, hence 440 - 48 = 392 wide, and start 44 below its
    // top to clear the label. The last one ends at 303 + 107 = 410, which is 24 above the frame's
    // bottom at 434. The other two columns end at 410 as well.
    b.frame(-690, -104, 440, 538, "To do");
    b.solidNote(-666, -60, 392, 107, "peri", "Write the About page",
        "Three short paragraphs. Ask " + buildMember() + " for the workshop story.");
    b.solidNote(-666, 61, 392, 107, "peri", "Shoot the new chairs",
        "Natural light, plain wall, one chair per photo.");
    b.solidNote(-666, 182, 392, 107, "peri", "Pick the fonts", "Down to two pairs. Decide on Thursday.");
    b.solidNote(-666, 303, 392, 107, "peri", "Set up checkout", "Place a real test order before launch.");

    // Mixed heights with gaps of 14: -60 + 96 + 14 = 50 for the picture, 50 + 261 + 14 = 325 for
    // the last note. A taller picture would need the note below it moved or shortened.
    b.frame(-220, -104, 440, 538, "Doing");
    b.solidNote(
        -196, -60, 392, 96, "peach", "Home page layout", "Hero photo is in. Best sellers row is next.");
    b.picture(-196, 50, 392, 261, "tpl-ref3");
    b.solidNote(-196, 325, 392, 85, "rose", "Waiting on", "Product photos from the studio.");

    // Five notes of 82 in steps of 97 fill the same height as the four taller ones under "To do".
    b.frame(250, -104, 440, 538, "Done");
    b.solidNote(274, -60, 392, 82, "stone", "Mood board", "Approved on Monday.");
    b.solidNote(274, 37, 392, 82, "stone", "Colour palette", "Saddle, Brick, Charcoal and Ink.");
    b.solidNote(274, 134, 392, 82, "stone", "Site map", "Twelve pages, one buying path.");
    b.solidNote(274, 231, 392, 82, "stone", "Domain name", "Bought and pointed at the new site.");
    b.solidNote(274, 328, 392, 82, "stone", "Hosting", "Set up, with daily backups on.");

    // Items 1 to 4 are the heading texts, so 5 to 8 are the stage notes, and the three arrows run
    // Look, Build, Fill, Launch through the gaps of 60.
    b.arrow(5, 6);
    b.arrow(6, 7);
    b.arrow(7, 8);
    return b.take();
}

// A left column of 380 and two frames of 440 by 704. The left column's last note ends at 256 + 96
// = 352, level with the bottom of both frames.
QList<CanvasItem> sprintPlanning(QPointF anchor)
{
    using namespace TemplateNames;
    TemplateBoard b(anchor);
    const TextStyle caption = TextStyle("Avenir Next", 16).coloured(grey);

    b.text(-700, -352, 380, 92, TextStyle("Rockwell", 56).inBold(), "Sprint 4");
    b.text(-700, -256, 380, 36, caption, "3 to 14 March, two weeks");
    b.solidNote(-700, -200, 380, 140, "peach", "Sprint goal",
        "A customer can find a chair, pay for it and get a confirmation email.");
    // The sum of the points at the end of the titles under "This sprint": 5 + 5 + 5 + 3 + 8 + 3 =
    // 29. It is plain text, so changing a note's points means changing this too.
    b.text(-700, -36, 180, 147, TextStyle("Futura", 96).inBold().coloured(accent), "29");
    b.text(-515, 10, 195, 58, caption, "of 34 points planned\n4 people, 10 days");
    b.solidNote(-700, 124, 380, 96, "rose", "Risk", "Payment approval may take a week.");
    b.solidNote(-700, 256, 380, 96, "lilac", "Demo", "Friday 14 March, 3 pm. We buy a chair live.");

    // Six notes of 96 in steps of 108; the last ends at 328, 24 above the frame's bottom at 352.
    b.frame(-280, -352, 440, 704, "This sprint");
    b.solidNote(-256, -308, 392, 96, "peri", "Product page  5",
        designMember() + " and " + buildMember() + ". Photos, sizes and price.");
    b.solidNote(-256, -200, 392, 96, "peri", "Cart  5", buildMember() + ". Add, remove, change the amount.");
    b.solidNote(
        -256, -92, 392, 96, "peri", "Phone layout  5", designMember() + ". Shop and checkout come first.");
    b.solidNote(
        -256, 16, 392, 96, "peri", "Delivery prices  3", businessMember() + ". Three zones, flat fees.");
    b.solidNote(
        -256, 124, 392, 96, "peri", "Checkout flow  8", buildMember() + ". Address, payment, confirm.");
    b.solidNote(-256, 232, 392, 96, "peri", "Order email  3",
        contentMember() + " writes it and " + buildMember() + " sends it.");

    // Uses the same six rows as "This sprint", so notes in the two frames stay level.
    b.frame(260, -352, 440, 704, "Backlog");
    b.solidNote(284, -308, 392, 96, "stone", "Journal page  3", "Next sprint, with " + contentMember() + ".");
    b.solidNote(284, -200, 392, 96, "stone", "Search  5", "Wait until there are 30 chairs.");
    b.solidNote(284, -92, 392, 96, "stone", "Gift cards  5", "After launch.");
    b.solidNote(284, 16, 392, 96, "stone", "Wishlist  3", "Only if people ask for it.");
    b.solidNote(284, 124, 392, 96, "stone", "Reviews  8", "Needs a moderation plan first.");
    b.solidNote(284, 232, 392, 96, "rose", "Accounts  8", "Not doing. Guest checkout is enough.");

    // From "Risk", item 6, to "Checkout flow", item 13: the payment approval is what could hold
    // that work up. Both notes have y 124 and height 96, so they lie level.
    b.arrow(6, 13);
    return b.take();
}

// Five stages in columns 236 apart, each 188 wide. A column holds a stage name and action above
// the upper frame, a mood note inside it and an improvement in the lower frame. The first column
// starts 24 inside the frames at -406, and the last ends at 538 + 188 = 726, 24 before their right
// side at 750.
QList<CanvasItem> userJourney(QPointF anchor)
{
    using namespace TemplateNames;
    TemplateBoard b(anchor);
    const TextStyle stage = TextStyle("Avenir Next", 22).inBold();
    const TextStyle doing = TextStyle("system", 13).coloured(grey);

    b.text(-750, -450, 280, 114, TextStyle("serif", 36).inBold(), customer() + " buys\na chair");
    b.picture(-750, -326, 280, 420, "tpl-optC");
    b.solidNote(-750, 106, 280, 130, "stone", customer() + ", 34",
        "Just moved. Wants one good chair for reading. Shops on her phone at night.");
    b.solidNote(-750, 248, 280, 120, "lilac", "Her goal",
        "Buy once, keep it for years, and know where it came from.");
    // Height carries meaning here: y grows downwards, so a smaller y is a happier moment. The mood
    // notes run from -290, the happiest, to -30. To change a mood, move the note up or down; the
    // arrows go by number and need no change.
    b.frame(-430, -340, 1180, 450, "How she feels: higher is happier");
    // The improvements share one row at y 194, since their height says nothing.
    b.frame(-430, 150, 1180, 218, "How we make it better");

    b.text(-406, -450, 188, 44, stage, "1 Discover");
    b.text(-406, -406, 188, 52, doing, "A friend shares a photo.");
    b.solidNote(-406, -200, 188, 104, "lilac", "Curious", "That chair looks lovely.");
    b.solidNote(
        -406, 194, 188, 150, "peri", "Share cards", "Every product page makes a nice picture to send.");

    b.text(-170, -450, 188, 44, stage, "2 Browse");
    b.text(-170, -406, 188, 52, doing, "Scrolls the shop on her phone.");
    b.solidNote(-170, -290, 188, 104, "peach", "Delighted", "Big photos. I can see the grain.");
    b.solidNote(-170, 194, 188, 150, "peri", "Room photos", "Show each chair in a real room.");

    b.text(66, -450, 188, 44, stage, "3 Decide");
    b.text(66, -406, 188, 52, doing, "Measures her corner. Reads returns.");
    // The lowest mood. It ends at -30 + 104 = 74, still inside the frame, whose bottom is at 110.
    b.solidNote(66, -30, 188, 104, "rose", "Unsure", "Will it fit? What if I hate it?");
    b.solidNote(
        66, 194, 188, 150, "peri", "Size guide", "A drawing with a person for scale. 30 day returns.");

    b.text(302, -450, 188, 44, stage, "4 Buy");
    b.text(302, -406, 188, 52, doing, "Pays, then waits three weeks.");
    b.solidNote(302, -120, 188, 104, "stone", "Impatient", "Three weeks is a long wait.");
    b.solidNote(302, 194, 188, 150, "peri", "Honest wait", "Show the build date. Send a workshop photo.");

    b.text(538, -450, 188, 44, stage, "5 Receive");
    b.text(538, -406, 188, 52, doing, "Unpacks it and sends a photo back.");
    b.solidNote(538, -290, 188, 104, "peach", "Proud", "It is even nicer in real life.");
    b.solidNote(538, 194, 188, 150, "peri", "Care card", "A note from the maker and a small tin of oil.");

    // The mood notes are items 9, 13, 17, 21 and 25, four apart because a stage adds four items.
    // Joined in turn, they draw the line of her feelings; a fifth item per stage would shift the
    // later numbers.
    b.plainArrow(9, 13);
    b.plainArrow(13, 17);
    b.plainArrow(17, 21);
    b.plainArrow(21, 25);
    // The two lowest moods, "Unsure" and "Impatient", point to the notes that answer them, each
    // added right after its mood note.
    b.arrow(17, 18);
    b.arrow(21, 22);
    return b.take();
}

// The plan fills a column of 400 on the left, and the scenes a grid of two by two. Gaps of 30 part
// the scene frames: -263 + 468 + 30 = 235 across and -479 + 464 + 30 = 15 down.
QList<CanvasItem> storyboard(QPointF anchor)
{
    TemplateBoard b(anchor);
    const TextStyle kicker = TextStyle("mono", 13).coloured(grey);

    b.text(-703, -479, 400, 32, kicker, "A 30 SECOND FILM");
    b.text(-703, -445, 400, 172, TextStyle("Futura", 56).inBold(), "ONE DAY\nOUTDOORS");
    b.text(
        -703, -269, 400, 64, TextStyle("serif", 18).inItalic(), "From first light to last, in four shots.");
    b.text(-703, -197, 400, 34, kicker, "RUNTIME 0:30   SHOTS 4   16:9");
    b.frame(-703, -105, 400, 584, "The plan");
    b.solidNote(
        -679, -61, 352, 100, "peri", "Voice", "One calm narrator. Four short lines, one for each scene.");
    b.solidNote(-679, 49, 352, 100, "lilac", "Music",
        "Slow piano, no drums. It builds in scene 3 and stops on the logo.");
    b.solidNote(-679, 159, 352, 100, "peach", "Shoot and deliver",
        "Two mornings, one drone day. Wide and vertical cuts by 2 May.");
    // Title only, with an empty text, which leaves the note to the drawing. The marks are set on
    // what solidNote() returns; the sketch is in fractions of the note, so a new shape would
    // stretch the sun out of round.
    b.solidNote(-679, 271, 352, 184, "rose", "End card", "").marks = endCardSketch();

    // One row of the table below, so that the four scenes share a single layout. Plain literals do
    // here, as no text depends on a name looked up at run time.
    struct Scene
    {
        qreal x, y;
        const char *label, *picture, *number, *title, *shot, *narration;
    };
    // The start times in the labels add up the lengths in the shot texts: 0, then 6, 6 + 8 = 14,
    // 14 + 8 = 22, and the last 8 seconds end at the 0:30 given as the runtime. Changing one
    // length means correcting the later labels by hand.
    const Scene scenes[] = {
        {-263, -479, "Scene 1, 0:00", "tpl-scene1", "1", "Valley at dawn", "Wide, 6 sec. Slow push in.",
            "It starts before the sun does."},
        {235, -479, "Scene 2, 0:06", "tpl-scene2", "2", "Across the lake", "Drone, 8 sec. A boat crosses.",
            "You follow the water."},
        {-263, 15, "Scene 3, 0:14", "tpl-scene3", "3", "Above the clouds",
            "Wide, 8 sec. Last light on peaks.", "You climb until the noise is gone."},
        {235, 15, "Scene 4, 0:22", "tpl-scene4", "4", "The beach", "Close, 8 sec. Fade to the logo.",
            "And you end the day somewhere new."},
    };
    // Adds six items per scene, which the arrow after the loop counts on. Offsets are from the
    // frame's corner: the picture ends at 48 + 280 = 328, and the texts start at 336, with the
    // number on the left and three lines beside it.
    for (const Scene &s : scenes) {
        b.frame(s.x, s.y, 468, 464, s.label);
        b.picture(s.x + 24, s.y + 48, 420, 280, s.picture);
        b.text(s.x + 24, s.y + 336, 80, 102, TextStyle("Futura", 64).inBold().coloured(accent), s.number);
        b.text(s.x + 108, s.y + 336, 336, 38, TextStyle("Avenir Next", 18).inBold(), s.title);
        b.text(s.x + 108, s.y + 374, 336, 34, TextStyle("system", 14).coloured(grey), s.shot);
        // The narration is quoted on the board.
        b.text(s.x + 108, s.y + 408, 336, 34, TextStyle("serif", 15).inItalic(),
            QLatin1Char('"') + QString::fromUtf8(s.narration) + QLatin1Char('"'));
    }

    // From "Music", item 7, to the picture of scene 3, where the music builds. Nine items come
    // before the loop and scenes 1 and 2 add twelve, so scene 3's frame is 22 and its picture 23.
    b.arrow(7, 23);
    return b.take();
}

} // namespace TemplateLists
