/*
 * Builds three ready-made team boards: a brainstorm, a table of roles and a retrospective. They
 * work alike: a TemplateBoard takes texts, notes, frames and pictures at fixed coordinates around
 * the anchor, then arrows, and take() gives the list to return. Arrow ends are item numbers that
 * count the calls from 1, loop passes included, so a call added or removed earlier shifts them.
 * People's names come from the TemplateNames functions, while the other wording is fixed.
 */
#include "canvas/model/canvas_item.h"
#include "canvas/templates/mark_sketch.h"
#include "canvas/templates/template_board.h"
#include "canvas/templates/template_lists.h"
#include "canvas/templates/template_names.h"

namespace TemplateLists {
namespace {

// A chair in a box, a play sign and two lines: the idea of a workshop video.
QList<NoteMark> videoSketch()
{
    // Only the outline is generated; the other strokes are given point by point, x before y, in
    // fractions of the note. The outline has five corners and so four legs, and its leg counts
    // have to add up to the total: 18 + 10 + 17 + 10 = 55. The seat and the chair's back start
    // from the same point, 0.2571, 0.6588, and both legs end at 0.8353, just above the scribbled
    // floor, so moving one part of the chair means moving the others. The play sign's last point
    // goes slightly past its first, which closes the triangle the way a pen would.
    return {
        inkMark(3,
            sketch::polyline(
                {{0.0625, 0.328}, {0.6286, 0.3294}, {0.6286, 0.8941}, {0.0714, 0.8941}, {0.0695, 0.3147}}, 55,
                span(0.0625, 0.6313, 0.3147, 0.9001), 0.003, 3101, {18, 10, 17, 10})),
        inkMark(
            3, {0.2571, 0.6588, 0.298, 0.6616, 0.334, 0.648, 0.3693, 0.6575, 0.4068, 0.6496, 0.4429, 0.6471}),
        inkMark(2.5,
            {0.2571, 0.6588, 0.2536, 0.6096, 0.2431, 0.5531, 0.2418, 0.4981, 0.2357, 0.4471, 0.2353, 0.4328,
                0.2286, 0.4235}),
        inkMark(3.5, {0.2143, 0.4235, 0.2402, 0.4219, 0.2643, 0.4118}),
        inkMark(2.5, {0.2643, 0.6588, 0.2602, 0.7151, 0.2571, 0.7789, 0.25, 0.8353}),
        inkMark(2.5, {0.4357, 0.6471, 0.4424, 0.7063, 0.4451, 0.7722, 0.4536, 0.8353}),
        inkMark(2.5, {0.2429, 0.5647, 0.2517, 0.5689, 0.2536, 0.5647}),
        inkMark(2.5,
            {0.1857, 0.8432, 0.223, 0.8549, 0.2603, 0.8367, 0.2976, 0.8554, 0.3349, 0.8383, 0.3722, 0.8558,
                0.4095, 0.8395, 0.4468, 0.8517, 0.4841, 0.8381, 0.5214, 0.8564}),
        inkMark(2.5,
            {0.3982, 0.4707, 0.4119, 0.4723, 0.4219, 0.4886, 0.4236, 0.5058, 0.4271, 0.5126, 0.4283, 0.5353,
                0.4202, 0.5437, 0.412, 0.5602, 0.4012, 0.5685}),
        inkMark(2.5,
            {0.4251, 0.4381, 0.4376, 0.4463, 0.4513, 0.4695, 0.4615, 0.4899, 0.4634, 0.5093, 0.4612, 0.5271,
                0.4568, 0.5527, 0.4546, 0.5703, 0.4412, 0.5842, 0.4266, 0.5952}),
        inkMark(3,
            {0.7357, 0.4353, 0.7347, 0.4951, 0.7386, 0.5546, 0.733, 0.6153, 0.7357, 0.6824, 0.7728, 0.6491,
                0.8062, 0.6166, 0.8407, 0.5958, 0.8714, 0.5588, 0.8397, 0.5318, 0.8054, 0.4912, 0.7697,
                0.4654, 0.7321, 0.4294}),
        inkMark(2.5,
            {0.7143, 0.7791, 0.7459, 0.8009, 0.7776, 0.7756, 0.8092, 0.8048, 0.8408, 0.7751, 0.8724, 0.7988,
                0.9041, 0.777, 0.9357, 0.8015}),
        inkMark(2.5,
            {0.7143, 0.8555, 0.7429, 0.8853, 0.7714, 0.8614, 0.8, 0.8811, 0.8286, 0.8606, 0.8571, 0.8859}),
    };
}

} // namespace

// Three columns of 440 with gaps of 40, at -700, -220 and 260, one for each way of getting
// noticed. A column keeps one note colour, and the row at the bottom picks one idea out of each.
// The columns end at 85 + 120 = 205 and that row starts at 285, which leaves 80 for the arrows.
QList<CanvasItem> brainstorm(QPointF anchor)
{
    TemplateBoard b(anchor);
    const TextStyle label = TextStyle("Marker Felt", 26).coloured(accent);

    b.text(-700, -415, 830, 170, TextStyle("Marker Felt", 56),
        "How do we get people\nto notice the new chairs?");
    // The empty text leaves the note to the sketch, which is set on what solidNote() returns.
    b.solidNote(160, -415, 280, 170, "peach", "Video idea", "").marks = videoSketch();
    b.solidNote(460, -405, 240, 110, "rose", "Parked", "Paid ads. Too pricey for a small studio right now.");
    b.text(-700, -225, 440, 50, label, "show the making");
    b.text(-220, -225, 440, 50, label, "let people sit");
    b.text(260, -225, 440, 50, label, "keep in touch");

    // The picture and the two notes beside it form one block: 160 + 16 + 264 = 440 across, and 114
    // + 12 + 114 = 240 down, the picture's height. Changing the picture's size means changing the
    // notes too.
    b.picture(-700, -169, 160, 240, "tpl-before");
    b.solidNote(-524, -169, 264, 114, "peach", "Repairs", "Before and after photos of old chairs we fix.");
    b.solidNote(-524, -43, 264, 114, "peach", "Maker names", "Each chair carries the name of who built it.");
    b.solidNote(-700, 85, 440, 120, "peach", "Workshop videos",
        "One chair, from plank to finished piece. No talking, just the sounds.");

    // Two notes of 212 with 16 between them fill the column's 440.
    b.solidNote(
        -220, -169, 212, 150, "sky", "Bookshop loan", "Lend the reading chair to the bookshop next door.");
    b.solidNote(8, -169, 212, 150, "sky", "Sit test day", "Open the workshop one Saturday a month.");
    // Fills the space between the notes ending at -19 and the one starting at 85, so that the
    // lower notes of all three columns stay level.
    b.text(-220, 5, 440, 60, TextStyle("Marker Felt", 24).coloured(grey).aligned("center"),
        "people need to sit in one");
    b.solidNote(-220, 85, 440, 120, "sky", "Cafe pop-up",
        "Six chairs in a cafe for a month, with a small card on each.");

    // The first column mirrored: notes on the left, picture on the right at 260 + 264 + 16 = 540.
    b.solidNote(
        260, -169, 264, 114, "lilac", "Free oil kit", "A small tin with every order, and a care card.");
    b.solidNote(
        260, -43, 264, 114, "lilac", "Ten year promise", "We repair anything we made, for ten years.");
    b.picture(540, -169, 160, 240, "tpl-optC");
    b.solidNote(
        260, 85, 440, 120, "lilac", "A chair a month", "One email, one chair, one story. Nothing else.");

    // Rose marks the idea to start with; the two that follow are stone.
    b.solidNote(
        -700, 285, 440, 130, "rose", "1. Do first", "Film the next oak chair on a phone. Post it on Friday.");
    b.solidNote(
        -220, 285, 440, 130, "stone", "2. Then", "Ask the cafe on Mill Lane for a month of floor space.");
    b.solidNote(
        260, 285, 440, 130, "stone", "3. Later", "Start the email once we have three videos to share.");

    // Each column's wide lower note points to the step straight below it: "Workshop videos" 10 to
    // 19, "Cafe pop-up" 14 to 20, "A chair a month" 18 to 21. The pictures and the loose line of
    // text count as items too.
    b.arrow(10, 19);
    b.arrow(14, 20);
    b.arrow(18, 21);
    return b.take();
}

// One frame per person on top and a shared row of this week's tasks below. Both are 1400 wide:
// four frames of 329 with gaps of 28, and a single frame from -700 to 700.
QList<CanvasItem> teamRoles(QPointF anchor)
{
    using namespace TemplateNames;
    TemplateBoard b(anchor);

    b.text(-700, -420, 800, 76, TextStyle("serif", 44).inBold(), "Who does what");
    b.text(200, -398, 500, 36, TextStyle("Avenir Next", 16).coloured(grey).aligned("right"),
        studio() + " website: four people, six weeks");

    // One person's texts and colours. They are QString because the names are looked up at run
    // time; the table is filled anew on each call, so it picks up the names as they are then.
    struct Member
    {
        QString label, name, initialColour, role, noteColour, owns, finalSay;
    };
    // The note colour also marks this person's tasks under "This week": lilac, peach, peri and
    // sky. Changing it here means changing those notes as well.
    const Member members[] = {
        {"Content", contentMember(), "#A68BE0", "Words and photos", "lilac",
            "Product photos, product copy and the About page.", "Tone of voice."},
        {"Design", designMember(), "#D08A5B", "Designer", "peach",
            "Look and feel, page layouts, fonts and colours.", "Anything visual."},
        {"Build", buildMember(), "#8E9BEA", "Developer", "peri",
            "The build: pages, shop, checkout and speed.", "What ships and when."},
        {"Business", businessMember(), "#6FA8DC", "Owner", "sky",
            "Prices, stock, delivery and customer email.", "Budget and launch date."},
    };
    // Left side of the current frame. It moves by 329 + 28 = 357 a pass, so the fourth frame
    // starts at 371 and ends at 700.
    qreal fx = -700;
    for (const Member &m : members) {
        b.frame(fx, -320, 329, 452, m.label);
        // The large initial is cut from the name, so it follows a changed name; an empty name
        // gives an empty text. Its box ends at 24 + 120 = 144, just before the name at 150.
        b.text(fx + 24, -276, 120, 147, TextStyle("Futura", 96).inBold().coloured(m.initialColour),
            m.name.left(1));
        b.text(fx + 150, -248, 155, 40, TextStyle("Avenir Next", 20).inBold(), m.name);
        b.text(fx + 150, -208, 155, 34, TextStyle("system", 13).coloured(grey), m.role);
        // The two notes leave 12 between them, and the lower one ends at 8 + 100 = 108, 24 above
        // the frame's bottom at 132.
        b.solidNote(fx + 24, -120, 281, 116, m.noteColour, "Owns", m.owns);
        b.solidNote(fx + 24, 8, 281, 100, "stone", "Final say", m.finalSay);
        fx += 357;
    }

    // Six notes of 212 with gaps of 16 take 1352, which is the frame's 1400 less 24 on either
    // side.
    b.frame(-700, 160, 1400, 168, "This week");
    b.solidNote(-676, 204, 212, 100, "lilac", "Chair photos", "Shoot the last six.");
    b.solidNote(-448, 204, 212, 100, "lilac", "Product copy", "Twelve short texts.");
    b.solidNote(-220, 204, 212, 100, "peach", "Home page", "Final layout by Wednesday.");
    b.solidNote(8, 204, 212, 100, "peach", "Fonts", "Pick one of two pairs.");
    b.solidNote(236, 204, 212, 100, "peri", "Checkout", "Place a real test order.");
    b.solidNote(464, 204, 212, 100, "sky", "Delivery fee", "Confirm the three zones.");

    // Joins the four "Owns" notes from left to right. Two texts come first and each person adds
    // six items, with "Owns" the fifth of them, so the numbers are 2 + 5 = 7, then 13, 19 and 25.
    // Another item per person would change all of these steps.
    b.arrow(7, 13);
    b.arrow(13, 19);
    b.arrow(19, 25);
    return b.take();
}

// Four frames of 410 by 440 stand in the corners, with the title, the picture and the next steps
// in a middle column of 600. That column runs from -300 to 300 and leaves 40 to the frames on both
// sides.
QList<CanvasItem> retrospective(QPointF anchor)
{
    using namespace TemplateNames;
    TemplateBoard b(anchor);
    // Shared by the four corner headings. It is const, so coloured() below gives a tinted style
    // for one heading, and "Anchors" can still use the plain one.
    const TextStyle heading = TextStyle("Baskerville", 36).inItalic();

    b.text(-300, -450, 600, 32, TextStyle("mono", 13).coloured(grey).aligned("center"),
        "RETROSPECTIVE, SPRINT 4");
    b.text(
        -300, -414, 600, 86, TextStyle("Baskerville", 52).inItalic().aligned("center"), "How did we sail?");
    b.picture(-300, -290, 600, 400, "tpl-scene2");

    // The corner frames share one pattern: heading 44 below the top, first note at 112, then steps
    // of 104 for notes of 94. Here that gives -406, -338, -234 and -130. The same offsets in all
    // four keep the left and right sides level.
    b.frame(-750, -450, 410, 440, "What pushed us forward");
    b.text(-726, -406, 362, 64, heading.coloured("#6FA8DC"), "Wind");
    b.solidNote(
        -726, -338, 362, 94, "sky", "Mood board first", "Agreeing the look early saved a week of redesign.");
    b.solidNote(
        -726, -234, 362, 94, "sky", "Daily ten minutes", "Short calls at 9.30 kept everyone unblocked.");
    b.solidNote(-726, -130, 362, 94, "sky", "Real photos",
        contentMember() + "'s chair photos made every page look finished.");

    b.frame(-750, 10, 410, 440, "What held us back");
    b.text(-726, 54, 362, 64, heading, "Anchors");
    b.solidNote(-726, 122, 362, 94, "stone", "Late copy", "Product text arrived after the pages were built.");
    b.solidNote(-726, 226, 362, 94, "stone", "Too many fonts", "We tried six pairs before picking one.");
    b.solidNote(
        -726, 330, 362, 94, "stone", "Phone last", "Mobile layout was checked only in the final days.");

    b.frame(340, -450, 410, 440, "Where we are heading");
    b.text(364, -406, 362, 64, heading.coloured("#D08A5B"), "Island");
    b.solidNote(
        364, -338, 362, 94, "peach", "Launch on 14 March", "Shop open, twelve chairs, checkout working.");
    b.solidNote(364, -234, 362, 94, "peach", "First ten orders", "By the end of March, without paid ads.");
    b.solidNote(364, -130, 362, 94, "peach", "A calm team", "No weekend work in launch week.");

    b.frame(340, 10, 410, 440, "What could sink us");
    b.text(364, 54, 362, 64, heading.coloured("#E0787E"), "Rocks");
    b.solidNote(364, 122, 362, 94, "rose", "Payment approval", "The provider can take a week to say yes.");
    b.solidNote(
        364, 226, 362, 94, "rose", "One developer", "If " + buildMember() + " is ill, nothing ships.");
    b.solidNote(364, 330, 362, 94, "rose", "Photo delay", "Six chairs are still not shot.");

    // Three notes of 80 in steps of 88; the last ends at 430, 20 above the frame's bottom, which
    // is level with the corner frames at 450.
    b.frame(-300, 130, 600, 320, "Next sprint we will");
    b.solidNote(-276, 174, 552, 80, "peri", "Write copy before layout",
        contentMember() + " sends the text by Tuesday each sprint.");
    b.solidNote(-276, 262, 552, 80, "peri", "Apply for payments now",
        businessMember() + " sends the forms on Monday.");
    b.solidNote(-276, 350, 552, 80, "peri", "Check phones on day one",
        designMember() + " tests every page on a small screen.");

    // From "Late copy", item 11, to "Write copy before layout", item 25: a problem and the step
    // meant to answer it. The frames and headings in between count as items, so another note in a
    // corner after "Late copy" would make the target 26.
    b.arrow(11, 25);
    return b.take();
}

} // namespace TemplateLists
