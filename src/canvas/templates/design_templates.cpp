/*
 * Lays out four sample boards as lists of canvas items: a website mood board, a mood board, a font
 * comparison and a choice between three chairs. Each board function fills a TemplateBoard made for
 * the anchor, using literal offsets and sizes, and returns what take() gives. Columns, gaps and
 * margins exist only as numbers, so moving or resizing one item means working out its neighbours
 * again. The two sketch helpers make pen strokes in fractions of a note, and a board attaches them
 * through the marks of the note it has just added.
 */
#include "canvas/model/canvas_item.h"
#include "canvas/templates/mark_sketch.h"
#include "canvas/templates/template_board.h"
#include "canvas/templates/template_lists.h"
#include "canvas/templates/template_names.h"

namespace TemplateLists {
namespace {

// A wireframe of a web site's home page, below the note's heading.
QList<NoteMark> homePageSketch()
{
    // Gives the ink strokes one shared width. Points are x, y pairs in fractions of the note, so
    // the drawing follows the note's size. A span lists left, right, top and bottom, and the
    // finished stroke is stretched to touch them: the large box has corners no further right than
    // 0.9123 and a wobble of at most 0.003, so one free point is moved out to 0.9158. Its last
    // corner does not meet the first, which leaves the outline open. Each generated stroke has its
    // own seed, since a shared one would repeat the same wobble.
    const auto ink = [](QList<qreal> points) { return inkMark(2.2, std::move(points)); };
    return {
        ink({0.0877, 0.3502, 0.114, 0.3715, 0.1404, 0.3549, 0.1667, 0.3705, 0.193, 0.3507}),
        ink({0.6579, 0.354, 0.6776, 0.3652, 0.6974, 0.3533, 0.7171, 0.3697, 0.7368, 0.3561}),
        ink({0.7719, 0.3491, 0.7917, 0.3664, 0.8114, 0.349, 0.8311, 0.3715, 0.8509, 0.3551}),
        ink({0.8684, 0.3608, 0.8859, 0.3675, 0.9123, 0.3608}),
        ink(sketch::polyline(
            {{0.0702, 0.4051}, {0.9298, 0.4051}}, 22, span(0.0702, 0.9298, 0.3981, 0.412), 0.004, 1105)),
        ink(sketch::polyline(
            {{0.0768, 0.4409}, {0.9123, 0.443}, {0.9123, 0.6709}, {0.0877, 0.6709}, {0.0918, 0.4272}}, 50,
            span(0.0768, 0.9158, 0.4272, 0.6776), 0.003, 1106)),
        ink(sketch::polyline(
            {{0.0965, 0.4557}, {0.9035, 0.6582}}, 21, span(0.0965, 0.9035, 0.4557, 0.6582), 0.004, 1107)),
        ink(sketch::polyline(
            {{0.9035, 0.4557}, {0.0965, 0.6582}}, 21, span(0.0965, 0.9035, 0.4557, 0.6582), 0.004, 1108)),
        ink(sketch::polyline(
            {{0.0768, 0.7083}, {0.3421, 0.7089}, {0.3421, 0.8481}, {0.0877, 0.8481}, {0.084, 0.693}}, 17,
            span(0.0768, 0.3421, 0.693, 0.8524), 0.003, 1109)),
        ink(sketch::polyline(
            {{0.3618, 0.7091}, {0.6272, 0.7089}, {0.6272, 0.8481}, {0.3727, 0.8481}, {0.3738, 0.693}}, 17,
            span(0.3618, 0.6279, 0.693, 0.8548), 0.003, 1110)),
        ink(sketch::polyline(
            {{0.6469, 0.7069}, {0.9123, 0.7089}, {0.9123, 0.8481}, {0.6578, 0.8481}, {0.6542, 0.693}}, 17,
            span(0.6469, 0.9123, 0.693, 0.8544), 0.003, 1111)),
        ink({0.1053, 0.8882, 0.1341, 0.8977, 0.1629, 0.8877, 0.1917, 0.9054, 0.2206, 0.8844, 0.2494, 0.9014,
            0.2782, 0.8811, 0.307, 0.901}),
        ink({0.3904, 0.8842, 0.4189, 0.9017, 0.4474, 0.8794, 0.4759, 0.9054, 0.5044, 0.8843, 0.5329, 0.8996,
            0.5614, 0.8872}),
        ink({0.6754, 0.8848, 0.7018, 0.9005, 0.7281, 0.8861, 0.7544, 0.8962, 0.7807, 0.8846, 0.807, 0.8998,
            0.8333, 0.8888, 0.8596, 0.9049}),
        highlighterMark(
            "tint-peach", 9, {0.4035, 0.6139, 0.4495, 0.6136, 0.4964, 0.613, 0.5513, 0.6195, 0.5965, 0.6139}),
    };
}

// The reading corner as a floor plan, below the note's heading and text.
QList<NoteMark> cornerSketch()
{
    // The wobble argument has two meanings here. For a polyline, 0.003 is a distance in fractions
    // of the note; for an ellipse, 0.02 is a share of the radius, so the large oval with a half
    // width of 0.19375 moves sideways by at most about 0.0039. Copying a value from one kind of
    // stroke to the other changes how rough it looks.
    return {
        inkMark(3.5,
            sketch::polyline({{0.0867, 0.934}, {0.0867, 0.4061}, {0.9133, 0.4061}}, 39,
                span(0.0832, 0.9133, 0.4015, 0.934), 0.003, 1201)),
        inkMark(2.5,
            sketch::polyline(
                {{0.4, 0.3756}, {0.6533, 0.3756}}, 9, span(0.4, 0.6533, 0.3709, 0.3807), 0.004, 1202)),
        inkMark(2.5,
            sketch::polyline(
                {{0.4, 0.4365}, {0.6533, 0.4365}}, 9, span(0.4, 0.6533, 0.4336, 0.441), 0.003, 1203)),
        penMark("tint-peach", 2,
            sketch::ellipse(
                sketch::loopIn(span(0.1275, 0.515, 0.5496, 0.8892), {0.515, 0.7213}, {0.5023, 0.7779}), 23,
                span(0.1275, 0.515, 0.5496, 0.8892), 0.02, 1204)),
        inkMark(2.5,
            sketch::polyline(
                {{0.2317, 0.5972}, {0.3933, 0.599}, {0.3933, 0.8122}, {0.24, 0.8122}, {0.239, 0.5863}}, 19,
                span(0.2317, 0.3934, 0.5863, 0.8137), 0.003, 1205)),
        inkMark(4.5,
            {0.2333, 0.5888, 0.2318, 0.6308, 0.2364, 0.684, 0.2309, 0.7343, 0.2364, 0.7721, 0.2333, 0.8223}),
        inkMark(2.5,
            sketch::ellipse(
                sketch::loopIn(span(0.4694, 0.5319, 0.7151, 0.8033), {0.5278, 0.7635}, {0.5277, 0.7747}), 23,
                span(0.4694, 0.5319, 0.7151, 0.8033), 0.03, 1207)),
        inkMark(2.5, {0.48, 0.731, 0.4986, 0.7633, 0.52, 0.7919}),
        inkMark(2.5, {0.52, 0.731, 0.5024, 0.7623, 0.48, 0.7919}),
        inkMark(2.5,
            sketch::polyline(
                {{0.705, 0.4479}, {0.8933, 0.4467}, {0.8933, 0.5178}, {0.7139, 0.5178}, {0.7129, 0.434}}, 17,
                span(0.705, 0.8968, 0.434, 0.5179), 0.003, 1210)),
        inkMark(2.5, {0.7733, 0.4467, 0.7736, 0.4789, 0.7733, 0.5178}),
        inkMark(2.5, {0.8333, 0.4467, 0.8316, 0.4798, 0.8333, 0.5178}),
        penMark(
            "tint-sky", 2.5, {0.5267, 0.4772, 0.5047, 0.5112, 0.4785, 0.5498, 0.448, 0.565, 0.4133, 0.5787}),
        penMark("tint-sky", 2.5, {0.4322, 0.55, 0.4133, 0.5787, 0.4394, 0.5874}),
        inkMark(2.5,
            {0.6333, 0.6807, 0.6622, 0.7052, 0.6911, 0.6805, 0.72, 0.6984, 0.7489, 0.6826, 0.7778, 0.7053,
                0.8067, 0.676, 0.8356, 0.7042, 0.8644, 0.6758, 0.8933, 0.6981}),
        inkMark(2.5,
            {0.6333, 0.7527, 0.6619, 0.7744, 0.6905, 0.754, 0.719, 0.7737, 0.7476, 0.7503, 0.7762, 0.7707,
                0.8048, 0.7508, 0.8333, 0.7766}),
    };
}

} // namespace

// The board runs from -770 to 770 in three columns of 440, 520 and 520 with gaps of 30. The outer
// columns stack two frames, 400 and 445 high, 30 apart; the middle frame is 400 + 30 + 445 = 875
// high, so all three columns end at 445.
QList<CanvasItem> websiteMood(QPointF anchor)
{
    TemplateBoard b(anchor);
    const TextStyle didot("Didot", 56);
    const TextStyle caption = TextStyle("Avenir Next", 14).coloured(grey);

    b.text(-770, -548, 400, 92, didot, TemplateNames::studio());
    // Right-aligned in a box that ends at 70 + 700 = 770, the right edge of the last column.
    b.text(70, -500, 700, 40, TextStyle("Avenir Next", 18).coloured(grey).aligned("right"),
        "Website mood board for a small furniture studio");

    // Content keeps 24 from the frame's sides, which leaves 440 - 48 = 392 starting at -746. The
    // two notes fill that as 190 + 12 + 190.
    b.frame(-770, -430, 440, 400, "Direction");
    b.text(-746, -386, 392, 140, TextStyle("Didot", 44), "Warm, quiet,\nmade to last.");
    b.text(-746, -240, 392, 40, TextStyle("Avenir Next", 18).coloured(accent), "honest   calm   tactile");
    b.note(-746, -194, 190, 140, "peach", "Feels like",
        "A sunlit workshop. Leather, oak and linen. Lots of space around each piece.");
    b.note(-544, -194, 190, 140, "stone", "Not like",
        "Loud sale banners. Stock photo smiles. Cold white pages.");

    b.frame(-770, 0, 440, 445, "Colours");
    // The hex code is only part of the note's text and the tint name is a separate argument, so
    // changing one does not change the other.
    b.solidNote(-746, 44, 188, 180, "peach", "Saddle", "#9A521B\nButtons and links");
    b.solidNote(-542, 44, 188, 180, "rose", "Brick", "#B2262D\nSale tags");
    b.solidNote(-746, 240, 188, 180, "stone", "Charcoal", "#4A4844\nText");
    b.solidNote(-542, 240, 188, 180, "peri", "Ink", "#3A4BA6\nSmall accents");

    b.frame(-300, -430, 520, 875, "Imagery");
    // The name refers to a shipped picture, and the box is an upper limit: when the template is
    // applied, fitPicture() shrinks it to the picture's proportions and centres it. Other
    // proportions therefore leave wider gaps around the picture but do not move its neighbours.
    b.picture(-276, -386, 472, 315, "tpl-ref3");
    b.picture(-276, -55, 253, 380, "tpl-ref1");
    // 253 + 16 + 203 = 472, so the pair is as wide as the picture above and the note below.
    b.picture(-7, -55, 203, 380, "tpl-ref2");
    b.note(-276, 341, 472, 80, "sky", "Photo rules", "Natural light. Lived-in rooms. One piece per photo.");

    b.frame(250, -430, 520, 400, "Type");
    b.text(274, -386, 110, 92, didot, "Aa");
    // Two samples and their labels share one row: 110 + 130, a gap of 6, then 110 + 116, which
    // comes to the full 472.
    b.text(384, -366, 130, 56, caption, "Didot\nHeadlines");
    b.text(520, -386, 110, 92, TextStyle("Avenir Next", 56), "Aa");
    b.text(630, -366, 116, 56, caption, "Avenir Next\nText");
    b.text(274, -286, 472, 126, TextStyle("Didot", 40), "Chairs made\nto be kept.");
    b.text(274, -150, 472, 64, TextStyle("Avenir Next", 16),
        "Avenir Next for everything else. Easy to read at small sizes, and it stays out of the way.");

    b.frame(250, 0, 520, 445, "Textures and details");
    // The pictures split the width as 304 + 16 + 152 and share a height of 203, so both notes
    // below can start at 44 + 203 + 16 = 263.
    b.picture(274, 44, 304, 203, "tpl-tex1");
    b.picture(594, 44, 152, 203, "tpl-tex2");
    b.solidNote(274, 263, 228, 158, "peach", "Buttons",
        "Saddle fill, white label, softly rounded corners. One main button per page.");
    // The sketch is set on the item this call returns. Its strokes begin about 0.35 of the way
    // down the note, which keeps the top free for the heading.
    b.solidNote(518, 263, 228, 158, "stone", "Home page", "").marks = homePageSketch();
    return b.take();
}

// Four columns of 300 with gaps of 20 run from -630 to 630. Every column starts at -330 and stacks
// its parts 20 apart, with heights chosen per column so that they end level at 341, or 340 in the
// third: 450 + 20 + 201 in the first, 454 + 20 + 197 in the second.
QList<CanvasItem> moodBoard(QPointF anchor)
{
    TemplateBoard b(anchor);
    b.text(-630, -474, 620, 82, TextStyle("serif", 48).inBold(), "Reading corner");
    b.text(-630, -390, 620, 40, TextStyle("serif", 18).inItalic().coloured(grey),
        "Warm leather, dark wood, soft light");

    b.picture(-630, -330, 300, 450, "tpl-ref1");
    b.picture(-630, 140, 300, 201, "tpl-tex1");

    b.picture(-310, -330, 300, 454, "tpl-tex3");
    b.solidNote(-310, 144, 300, 197, "stone", "The corner", "One chair, one lamp, one shelf.").marks
        = cornerSketch();

    b.picture(10, -330, 300, 200, "tpl-ref3");
    b.picture(10, -110, 300, 450, "tpl-optC");

    b.picture(330, -330, 300, 564, "tpl-ref2");
    // Three swatches share the column's width as 92 + 12 + 92 + 12 + 92 = 300, and 254 + 87 = 341
    // ends level with the first column.
    b.solidNote(330, 254, 92, 87, "peach", "Saddle", "");
    b.solidNote(434, 254, 92, 87, "rose", "Brick", "");
    b.solidNote(538, 254, 92, 87, "stone", "Smoke", "");
    return b.take();
}

// Three frames of 440 with gaps of 30, so each item in a column sits 470 to the right of its
// partner in the column before: -666, -196, 274.
QList<CanvasItem> fontPairings(QPointF anchor)
{
    TemplateBoard b(anchor);
    // Shared by all three columns, so the fonts are the only thing that differs between the
    // samples.
    const QString headline = "Good things\ntake time.";
    const QString body
        = "Every chair is cut, sanded and oiled by hand in our small workshop. It takes three weeks, "
          "and it is worth the wait.";
    const QString link = "See the chairs";

    b.text(-690, -312, 600, 60, TextStyle("system", 32).inBold(), "Font pairings");
    b.text(190, -300, 500, 40, TextStyle("system", 18).coloured(grey).aligned("right"),
        "Same words, three voices");

    b.frame(-690, -232, 440, 464, "Futura + Georgia");
    b.text(-666, -184, 392, 140, TextStyle("Futura", 44).inBold(), headline);
    b.text(-666, -36, 392, 84, TextStyle("Georgia", 16), body);
    b.text(-666, 56, 392, 40, TextStyle("Georgia", 16).inBold().coloured(accent), link);
    b.note(-666, 104, 392, 104, "sky", "Modern", "Clean and confident. Good for tech, shops and portfolios.");

    b.frame(-220, -232, 440, 464, "Didot + Avenir Next");
    b.text(-196, -184, 392, 140, TextStyle("Didot", 44), headline);
    b.text(-196, -36, 392, 84, TextStyle("Avenir Next", 16), body);
    b.text(-196, 56, 392, 40, TextStyle("Avenir Next", 16).inBold().coloured(accent), link);
    b.note(-196, 104, 392, 104, "peach", "Elegant",
        "Classic and a little fancy. Good for studios, fashion and food.");

    b.frame(250, -232, 440, 464, "Rockwell + Gill Sans");
    // This headline box starts 12 lower than the other two and ends at -172 + 136 = -36, exactly
    // where the body begins, so body, link and note still line up across the columns.
    b.text(274, -172, 392, 136, TextStyle("Rockwell", 44).inBold(), headline);
    b.text(274, -36, 392, 84, TextStyle("Gill Sans", 16), body);
    b.text(274, 56, 392, 40, TextStyle("Gill Sans", 16).inBold().coloured(accent), link);
    b.note(
        274, 104, 392, 104, "lilac", "Sturdy", "Solid and friendly. Good for workshops, cafes and crafts.");

    // Centred under the middle frame: 220 wide from -110, and 30 below the frame's lower edge at
    // 232.
    b.solidNote(-110, 262, 220, 104, "peri", "Our pick", "Calm and a little fancy. It suits the chairs.");
    // The numbers fit the order of the calls above, counted from one: 18 is the "Our pick" note
    // and 12 the "Elegant" note. Adding or removing an item earlier on the board shifts them.
    b.arrow(18, 12);
    return b.take();
}

// Three frames of 400 with gaps of 30, so the same item repeats every 430: the pictures start at
// -606, -176 and 254. A change to one option has to be made in the other two to keep the rows
// level.
QList<CanvasItem> compare(QPointF anchor)
{
    TemplateBoard b(anchor);
    const TextStyle price = TextStyle("Avenir Next", 28).inBold().aligned("center");

    b.text(-630, -480, 900, 60, TextStyle("system", 32).inBold(), "Which chair for the reading corner?");

    b.frame(-630, -400, 400, 780, "Option A: Farmhouse");
    // The parts of a column sit 8 apart: the picture ends at -352 + 528 = 176, the price runs from
    // 184 to 238 and the notes from 246 to 356, which leaves 24 above the frame's edge at 380.
    b.picture(-606, -352, 352, 528, "tpl-before");
    b.text(-606, 184, 352, 54, price, "$180");
    b.note(-606, 246, 168, 110, "sky", "Good", "Cheapest. Real character.");
    b.note(-422, 246, 168, 110, "rose", "Not so good", "Wobbles a bit. No cushion.");

    b.frame(-200, -400, 400, 780, "Option B: Oak and linen");
    b.picture(-176, -352, 352, 528, "tpl-optC");
    b.text(-176, 184, 352, 54, price, "$340");
    b.note(-176, 246, 168, 110, "sky", "Good", "Comfortable. Matches the desk.");
    b.note(8, 246, 168, 110, "rose", "Not so good", "Three week wait.");

    b.frame(230, -400, 400, 780, "Option C: Leather armchair");
    b.picture(254, -352, 352, 528, "tpl-ref1");
    b.text(254, 184, 352, 54, price, "$890");
    b.note(254, 246, 168, 110, "sky", "Good", "The one everyone wants to sit in.");
    b.note(438, 246, 168, 110, "rose", "Not so good", "Big and pricey. Needs space.");

    b.solidNote(
        -140, 410, 280, 104, "peri", "Decision", "B. The best mix of comfort and price. Order by Friday.");
    // Counted from one in call order, 17 is the decision and 10 the "Good" note of option B. If
    // the decision moves to another option, the second number must change with it.
    b.arrow(17, 10);
    return b.take();
}

} // namespace TemplateLists
