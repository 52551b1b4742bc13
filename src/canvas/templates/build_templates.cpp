/*
 * Builds five sample boards for a chair shop, from a site map to a lighting study. Each builder
 * makes a TemplateBoard at the anchor, adds items at fixed coordinates, joins some of them with
 * arrows and returns what take gives. Arrows name items by number, and the numbers fit the order
 * of the adding calls counted from 1, frames and captions included, so inserting, removing or
 * moving such a call means renumbering the arrows.
 */
#include "canvas/model/canvas_item.h"
#include "canvas/templates/mark_sketch.h"
#include "canvas/templates/template_board.h"
#include "canvas/templates/template_lists.h"
#include "canvas/templates/template_names.h"

namespace TemplateLists {
namespace {

// The chair from the side on a floor line, its back ringed and its front legs pointed at.
QList<NoteMark> chairShapeSketch()
{
    const auto white = [](QList<qreal> points) { return penMark("white", 2, std::move(points)); };
    // Each seed is 4100 plus the mark's place in the list below, so marks with hand-written points
    // leave gaps: the fourth uses none and the fifth takes 4105.
    const auto line = [](QPointF from, QPointF to, int count, quint32 seed) {
        return sketch::polyline({from, to}, count, QRectF(), 0.004, seed);
    };
    // The chair faces left: two nearly level lines make the seat, the third mark rises from its
    // right end as the back, and the fourth is the rail on top. The legs end at y 0.9053, just
    // above the zigzag floor at 0.9177. The last white mark is an arrowhead written wing, tip,
    // wing, so its middle pair has to equal the end of the curve before it.
    return {
        inkMark(3, line({0.2796, 0.6211}, {0.6559, 0.6105}, 8, 4101)),
        inkMark(2.5, line({0.2903, 0.6579}, {0.6452, 0.6474}, 8, 4102)),
        inkMark(3, line({0.6559, 0.6105}, {0.7634, 0.3053}, 7, 4103)),
        inkMark(4, {0.7312, 0.2947, 0.7646, 0.3051, 0.8065, 0.3263}),
        inkMark(2.5, line({0.3011, 0.6579}, {0.2688, 0.9053}, 6, 4105)),
        inkMark(2.5, line({0.3441, 0.6579}, {0.2957, 0.9053}, 6, 4106)),
        inkMark(2.5, line({0.6022, 0.6474}, {0.6505, 0.9053}, 6, 4107)),
        inkMark(2.5, line({0.6452, 0.6474}, {0.6774, 0.9053}, 6, 4108)),
        inkMark(2.5,
            sketch::zigzag(
                {0.1828, 0.9177}, {0.8065, 0.922}, 11, span(0.1828, 0.8065, 0.9177, 0.9347), 4109)),
        white(sketch::ellipse(
            sketch::loopIn(span(0.6122, 0.8324, 0.2828, 0.603), {0.8324, 0.4461}, {0.8231, 0.4914}), 23,
            span(0.6122, 0.8324, 0.2828, 0.603), 0.03, 4110)),
        white(sketch::curve({0.1183, 0.7263}, {0.15, 0.79}, {0.2473, 0.8}, 5, QRectF(), 0.002, 4111)),
        white({0.2057, 0.8105, 0.2473, 0.8, 0.2158, 0.7714}),
        highlighterMark("tint-peach", 9, {0.2581, 0.8421, 0.2878, 0.8379, 0.3226, 0.8421}),
    };
}

// The dusk set from above: sky, chair, camera and its view, the sun and where its light falls.
QList<NoteMark> duskSetSketch()
{
    const auto white = [](QList<qreal> points) { return penMark("white", 2, std::move(points)); };
    // Centre, radii, the two ends of the arc and its top: 0.4967 - 0.3756 gives the left end
    // 0.1211, and 0.6497 - 0.2219 the top 0.4278. The span passed with it below repeats these
    // limits as left, right, top, bottom, so they change together.
    const sketch::Ellipse sky {{0.4967, 0.6497}, {0.3756, 0.2219}, {0.1211, 0.6493}, {0.8723, 0.6501}, false,
        QPointF(0.4967, 0.4278)};
    // An upper half ellipse again, from 0.5 - 0.024 = 0.476 to 0.524, rising through the top edge
    // of the camera box at about 0.85.
    const sketch::Ellipse lens {
        {0.5, 0.8629}, {0.024, 0.0386}, {0.476, 0.8629}, {0.524, 0.8629}, false, QPointF(0.5017, 0.8243)};
    // Seeds are 5100 plus the place in the list. The two lines of the camera's view mirror each
    // other about x 0.5, from 0.48 and 0.52 out to 0.392 and 0.608. The five short marks after the
    // sun's ring are its rays. Both arrows are a shaft and then a head whose middle pair repeats
    // the shaft's end, such as 0.592, 0.5787; moving one alone would part them.
    return {
        highlighterMark(
            "tint-sky", 10, sketch::ellipse(sky, 19, span(0.1211, 0.8723, 0.4278, 0.6501), 0.01, 5101)),
        inkMark(2.5,
            sketch::polyline(
                {{0.43, 0.567}, {0.4318, 0.7139}, {0.5589, 0.7131}, {0.5583, 0.5571}, {0.4362, 0.5558}}, 13,
                span(0.43, 0.5607, 0.5558, 0.7157), 0.003, 5102)),
        inkMark(4.5, sketch::polyline({{0.428, 0.5533}, {0.572, 0.5533}}, 5, QRectF(), 0.002, 5103)),
        inkMark(2.5,
            sketch::polyline(
                {{0.442, 0.8541}, {0.5482, 0.8503}, {0.5495, 0.9341}, {0.4437, 0.9359}, {0.4446, 0.8512}}, 9,
                span(0.442, 0.5495, 0.8503, 0.9359), 0.002, 5104)),
        inkMark(2.5, sketch::ellipse(lens, 7, span(0.476, 0.524, 0.8243, 0.8629), 0.02, 5105)),
        inkMark(2.5, {0.48, 0.8173, 0.4521, 0.7906, 0.4242, 0.7635, 0.392, 0.731}),
        inkMark(2.5, {0.52, 0.8173, 0.5502, 0.7902, 0.5774, 0.7649, 0.608, 0.731}),
        inkMark(2.5,
            sketch::ellipse(
                sketch::loopIn(span(0.747, 0.822, 0.4516, 0.5448), {0.8178, 0.4938}, {0.8167, 0.5127}), 23,
                span(0.747, 0.822, 0.4516, 0.5448), 0.03, 5108)),
        inkMark(2.5, {0.784, 0.4365, 0.7852, 0.4169, 0.784, 0.4061}),
        inkMark(2.5, {0.8256, 0.467, 0.8316, 0.4556, 0.8464, 0.4518}),
        inkMark(2.5, {0.8256, 0.5279, 0.8363, 0.5315, 0.8464, 0.5431}),
        inkMark(2.5, {0.7424, 0.5279, 0.7354, 0.536, 0.7216, 0.5431}),
        inkMark(2.5, {0.7424, 0.467, 0.7328, 0.4577, 0.7216, 0.4518}),
        inkMark(2.5, sketch::polyline({{0.736, 0.5178}, {0.592, 0.5787}}, 5, QRectF(), 0.003, 5114)),
        inkMark(2.5, {0.6099, 0.545, 0.592, 0.5787, 0.624, 0.5796}),
        inkMark(2.5,
            {0.088, 0.8818, 0.12, 0.9052, 0.152, 0.8832, 0.184, 0.9036, 0.216, 0.8782, 0.248, 0.9006, 0.28,
                0.8852, 0.312, 0.9052}),
        white(sketch::curve({0.16, 0.8426}, {0.175, 0.72}, {0.24, 0.6091}, 7, QRectF(), 0.002, 5117)),
        white({0.2331, 0.6488, 0.24, 0.6091, 0.21, 0.6231}),
    };
}

} // namespace

// Cards of 220 x 120 stand in columns 260 apart and rows 220 apart, which leaves gaps of 40 and
// 100. Home, at -110, is centred over the four columns.
QList<CanvasItem> siteMap(QPointF anchor)
{
    TemplateBoard b(anchor);
    b.text(-500, -330, 360, 60, TextStyle("system", 32).inBold(), "Site map");
    b.text(160, -326, 340, 76, TextStyle("system", 14).coloured(grey),
        "Blue: main pages\nPeach: the buying path\nGrey: supporting pages");
    b.solidNote(-110, -330, 220, 120, "peri", "Home", "Hero photo, three best sellers, one line about us.");
    b.solidNote(-500, -110, 220, 120, "sky", "Shop", "All chairs in a grid. Filter by wood and price.");
    b.solidNote(-240, -110, 220, 120, "sky", "About", "Who we are, where we work, how to visit.");
    b.solidNote(20, -110, 220, 120, "sky", "Journal", "Care tips, new pieces and studio news.");
    b.solidNote(280, -110, 220, 120, "sky", "Contact", "Form, email and a map. We reply in two days.");
    b.note(-500, 110, 220, 120, "peach", "Product page", "Big photos, sizes, price, Add to cart.");
    b.note(-240, 110, 220, 120, "stone", "Our story", "Photos of the workshop and the team.");
    b.note(20, 110, 220, 120, "stone", "Article", "One post. Ends with related chairs.");
    b.note(280, 110, 220, 120, "stone", "Thank you", "Message sent. A link back to the shop.");
    b.note(-500, 330, 220, 120, "peach", "Cart", "Items, delivery cost and the total.");
    b.solidNote(-240, 330, 220, 120, "peach", "Checkout", "Address, payment, confirm. Keep it to one page.");
    b.note(20, 330, 220, 120, "peach", "Order confirmed", "Order number, delivery date, a thank you.");
    b.solidNote(
        280, 330, 220, 120, "rose", "Open questions", "Do we need accounts? Start with guest checkout.");
    // Home (3) leads to the four main pages (4 to 7), each of these to the page below it, numbered
    // 4 higher, and 8, 12, 13, 14 is the buying path. Only the first pair names std::pair; the
    // list takes its element type from it.
    for (const auto &[from, to] : {std::pair {3, 4}, {3, 5}, {3, 6}, {3, 7}, {4, 8}, {5, 9}, {6, 10}, {7, 11},
             {8, 12}, {12, 13}, {13, 14}})
        b.arrow(from, to);
    return b.take();
}

// Cards in a frame sit 24 in from its sides and bottom and 44 below its top: three cards of 96,
// placed 108 apart from -250, end at 62, and the frame at 86.
QList<CanvasItem> systemArchitecture(QPointF anchor)
{
    TemplateBoard b(anchor);
    const TextStyle connection = TextStyle("mono", 11).coloured(grey).aligned("center");

    b.text(-700, -400, 900, 58, TextStyle("mono", 32).inBold(),
        TemplateNames::workshopBrand() + " shop architecture");
    b.text(400, -388, 300, 34, TextStyle("mono", 13).coloured(grey).aligned("right"), "v1, March");
    b.solidNote(-700, -290, 260, 110, "sky", "Web shop", "Browser. Pages are rendered on the server.");
    b.solidNote(-700, -149, 260, 110, "sky", "Admin", "Stock, prices and orders for the team.");
    b.solidNote(-360, -290, 260, 110, "peri", "CDN", "Serves photos and cached pages.");
    b.solidNote(-360, -149, 260, 110, "peri", "API", "One gateway. Sign in, rate limits, routing.");
    b.frame(-20, -294, 300, 380, "Services");
    b.solidNote(4, -250, 252, 96, "lilac", "Catalog", "Chairs, photos and prices.");
    b.solidNote(4, -142, 252, 96, "lilac", "Cart", "What is in the basket.");
    b.solidNote(4, -34, 252, 96, "lilac", "Orders", "Stock holds, payments, order state.");
    b.frame(400, -294, 300, 380, "Data and queue");
    b.solidNote(424, -250, 252, 96, "stone", "Postgres", "Products, orders, customers.");
    b.solidNote(424, -142, 252, 96, "stone", "Redis", "Carts and sessions.");
    b.solidNote(424, -34, 252, 96, "rose", "Job queue", "Order placed, order paid.");
    b.solidNote(
        4, 150, 252, 96, "peach", "Payment provider", "Cards and wallets. We never store card numbers.");
    b.solidNote(424, 150, 252, 96, "lilac", "Worker", "Sends email, books couriers, syncs stock.");
    b.solidNote(424, 286, 252, 96, "peach", "Email and courier APIs", "Receipts, labels and tracking.");
    // Labels stand in the gaps between columns, their lower edge 6 above the middle of the row:
    // HTTPS ends at -100, and the middle of the API card is -149 + 55 = -94.
    b.text(-438, -128, 76, 28, connection, "HTTPS");
    b.text(286, -236, 110, 28, connection, "SQL");
    b.text(286, -128, 110, 28, connection, "cache");
    b.text(286, -20, 110, 28, connection, "events");
    b.text(-700, 40, 600, 36, TextStyle("mono", 16).inBold(), "House rules");
    b.text(-700, 76, 600, 70, TextStyle("mono", 13),
        "1. Services talk through the queue, never directly.\n2. Only Orders writes to the orders table.\n"
        "3. Every outside call has a timeout and a retry.");
    b.text(-700, 170, 600, 98, TextStyle("mono", 12).coloured(grey),
        "blue: clients and API\nlilac: our code\ngrey: data\nrose: queue\npeach: outside services");
    // Frames take numbers too: Services is 7 and Data and queue 11, so Catalog is 8 and Postgres
    // 12. The API (6) fans out to 8, 9 and 10, and Orders (10) reaches the worker (16) through the
    // queue (14).
    for (const auto &[from, to] : {std::pair {3, 5}, {3, 6}, {4, 6}, {6, 8}, {6, 9}, {6, 10}, {8, 12},
             {9, 13}, {10, 14}, {10, 15}, {14, 16}, {16, 17}})
        b.arrow(from, to);
    return b.take();
}

// Steps 1 to 3 run left to right and steps 4 to 6 back right to left below them, so step 4 stands
// under step 3. Each time sits 48 above its card, as -328 does over -280.
QList<CanvasItem> requestFlow(QPointF anchor)
{
    TemplateBoard b(anchor);
    const TextStyle time = TextStyle("mono", 24).inBold().coloured(accent);

    b.text(-700, -334, 380, 32, TextStyle("mono", 13).coloured(grey), "REQUEST LIFECYCLE");
    b.text(-700, -300, 380, 180, TextStyle("Georgia", 40).inBold(), "What happens\nwhen someone\nclicks Buy");
    // The sum of the step times below: 0 + 40 + 90 + 900 + 60 + 300 = 1390 ms. A change to one of
    // them has to be carried over here.
    b.text(-700, -60, 380, 113, TextStyle("mono", 72).inBold().coloured(accent), "1.4 s");
    b.text(-700, 56, 380, 60, TextStyle("Avenir Next", 16).coloured(grey),
        "from click to thank you page.\nTarget: under 2 seconds on a phone.");
    b.solidNote(
        -700, 214, 380, 120, "stone", "Promise", "If any step fails, the customer is never charged twice.");
    b.solidNote(-280, -280, 300, 150, "sky", "1. Click Buy", "Browser sends the cart and the address.");
    b.text(-280, -328, 140, 46, time, "0 ms");
    b.solidNote(
        60, -280, 300, 150, "peri", "2. API checks", "Signed in? Cart still valid? Under the rate limit?");
    b.text(60, -328, 140, 46, time, "40 ms");
    b.solidNote(400, -280, 300, 150, "lilac", "3. Hold stock", "Orders holds the chair for ten minutes.");
    b.text(400, -328, 140, 46, time, "90 ms");
    b.solidNote(400, -6, 300, 150, "peach", "4. Take payment", "The payment provider charges the card.");
    b.text(400, -54, 140, 46, time, "900 ms");
    b.solidNote(60, -6, 300, 150, "stone", "5. Save order", "One transaction in Postgres.");
    b.text(60, -54, 140, 46, time, "60 ms");
    b.solidNote(
        -280, -6, 300, 150, "sky", "6. Say thanks", "Confirmation page. The email follows from the queue.");
    b.text(-280, -54, 140, 46, time, "300 ms");
    b.solidNote(400, 214, 300, 120, "rose", "If the payment fails",
        "Release the chair. Show a kind message. Save nothing.");
    b.solidNote(60, 214, 300, 120, "lilac", "Then, in the background",
        "Receipt email, courier booking, stock update.");
    b.text(-280, 224, 300, 100, TextStyle("mono", 12).coloured(grey),
        "blue: browser and API\nlilac: our services\npeach: outside\ngrey: database\nrose: when it fails");
    // A time follows each step, so the steps have the even numbers 6 to 16. Payment (12) also
    // branches to the failure note (18), and the saved order (14) to the background work (19).
    for (const auto &[from, to] :
        {std::pair {6, 8}, {8, 10}, {10, 12}, {12, 14}, {14, 16}, {12, 18}, {14, 19}})
        b.arrow(from, to);
    return b.take();
}

QList<CanvasItem> modelBrief(QPointF anchor)
{
    TemplateBoard b(anchor);
    const TextStyle note = TextStyle("Avenir Next", 15).coloured(grey);
    const TextStyle figure = TextStyle("mono", 40).inBold();
    const TextStyle label = TextStyle("system", 13).coloured(grey);

    b.text(-700, -419, 360, 32, TextStyle("mono", 13).coloured(grey), "3D MODEL BRIEF");
    b.text(-700, -387, 360, 148, TextStyle("Futura", 42).inBold(), "OAK CHAIR\nNUMBER ONE");
    b.text(-700, -239, 360, 56, note, "A game ready prop for the shop's 3D viewer.");
    b.text(-700, -175, 180, 92, TextStyle("mono", 56).inBold().coloured(accent), "12k");
    b.text(-520, -155, 180, 58, note, "triangles at most\n1 material");

    b.frame(-300, -419, 1000, 368, "Reference");
    b.picture(-276, -375, 510, 287, "tpl-optB");
    b.picture(250, -375, 200, 300, "tpl-optC");
    // The sketch is set on the note that solidNote hands back, so it adds no item and takes no
    // number.
    b.solidNote(490, -375, 186, 190, "peach", "Match this shape", "").marks = chairShapeSketch();
    b.solidNote(490, -173, 186, 98, "rose", "Avoid", "Sharp edges. Glossy varnish.");

    b.frame(-700, -25, 680, 170, "Size");
    b.text(-676, 19, 158, 70, figure, "82 cm");
    b.text(-676, 89, 158, 32, label, "height");
    b.text(-518, 19, 158, 70, figure, "46 cm");
    b.text(-518, 89, 158, 32, label, "seat height");
    b.text(-360, 19, 158, 70, figure, "48 cm");
    b.text(-360, 89, 158, 32, label, "width");
    b.text(-202, 19, 158, 70, figure, "52 cm");
    b.text(-202, 89, 158, 32, label, "depth");

    b.frame(20, -25, 680, 170, "Detail levels");
    b.solidNote(44, 19, 200, 102, "peri", "LOD0  12k", "Hero view. Full bevels and grain.");
    b.solidNote(260, 19, 200, 102, "peri", "LOD1  4k", "Shop grid. Drop the small bevels.");
    b.solidNote(476, 19, 200, 102, "peri", "LOD2  800", "Thumbnails. Silhouette only.");

    // Widths differ but gaps stay 16: -676 + 134 + 16 gives -526, then come -350 and -65, and the
    // last card ends at 96, 24 inside the frame. A new width shifts the cards after it.
    b.frame(-700, 171, 820, 248, "Materials");
    b.picture(-676, 215, 134, 180, "tpl-tex2");
    b.solidNote(
        -526, 215, 160, 180, "peach", "Oak, oiled", "Warm mid brown. Satin, not glossy. Roughness 0.6.");
    b.picture(-350, 215, 269, 180, "tpl-tex1");
    b.solidNote(
        -65, 215, 161, 180, "stone", "Seat pad", "Dark leather, fine grain. Stitched on three sides.");

    b.frame(160, 171, 540, 248, "Deliver");
    b.solidNote(184, 215, 153, 180, "lilac", "Files", ".glb and .fbx at real world scale.");
    b.solidNote(353, 215, 153, 180, "lilac", "Textures", "2k PBR set: base, normal, rough.");
    b.solidNote(522, 215, 153, 180, "rose", "Due", "21 March. First pass on Tuesday.");

    // From the shape note (9) to the second reference picture (8).
    b.arrow(9, 8);
    return b.take();
}

// The scenes mirror about y 0: the upper two run picture, time, note down to -4, and the lower two
// start with the note at 4 and end with the picture.
QList<CanvasItem> lightingStudy(QPointF anchor)
{
    TemplateBoard b(anchor);
    const TextStyle time = TextStyle("mono", 36).inBold();
    const TextStyle caption = TextStyle("system", 13).coloured(grey);
    const TextStyle setting = TextStyle("mono", 36).inBold().coloured(accent);

    b.text(-310, -450, 620, 32, TextStyle("mono", 13).coloured(grey).aligned("center"),
        "LIGHTING AND CAMERA STUDY");
    b.text(-310, -414, 620, 136, TextStyle("Didot", 44).aligned("center"), "Four lights,\none chair");
    b.picture(-310, -190, 620, 349, "tpl-optB");

    b.picture(-750, -450, 380, 253, "tpl-scene1");
    b.text(-750, -191, 150, 64, time, "06:10");
    b.text(-600, -178, 230, 34, caption, "3200 K, low and soft");
    b.solidNote(-750, -119, 380, 115, "lilac", "Dawn",
        "Key low from the left, warm. Long soft shadows and a little fog.");

    b.picture(370, -450, 380, 253, "tpl-scene2");
    b.text(370, -191, 150, 64, time, "12:30");
    b.text(520, -178, 230, 34, caption, "5600 K, high and hard");
    b.solidNote(
        370, -119, 380, 115, "sky", "Noon", "Sun almost overhead. Crisp shadows, strong colour, no fill.");

    // The calls keep the order picture, time, caption, note although the note stands on top here;
    // the arrows at the end count on it.
    b.picture(-750, 197, 380, 253, "tpl-scene3");
    b.text(-750, 127, 150, 64, time, "19:20");
    b.text(-600, 140, 230, 34, caption, "8000 K, sky only");
    b.solidNote(
        -750, 4, 380, 115, "peri", "Dusk", "Cool sky fill and no direct sun. A thin rim light from behind.");

    b.picture(370, 197, 380, 253, "tpl-scene4");
    b.text(370, 127, 150, 64, time, "18:40");
    b.text(520, 140, 230, 34, caption, "2800 K, low and warm");
    b.solidNote(370, 4, 380, 115, "peach", "Sunset", "Key low from the right. Warm bounce from the floor.");

    b.frame(-310, 185, 620, 265, "Camera");
    b.solidNote(-286, 229, 250, 197, "peri", "Dusk set, from above", "Our pick for the hero shot.").marks
        = duskSetSketch();
    // Value and caption share a middle line, 229 + 32 = 245 + 16 = 261, and each further row is 66
    // lower.
    b.text(-10, 229, 150, 64, setting, "50 mm");
    b.text(146, 245, 140, 32, caption, "lens");
    b.text(-10, 295, 150, 64, setting, "f/4");
    b.text(146, 311, 140, 32, caption, "aperture");
    b.text(-10, 361, 150, 64, setting, "1.2 m");
    b.text(146, 377, 140, 32, caption, "camera height");

    // Each scene adds four items, starting at number 4, and its note comes last: 7, 11, 15, 19.
    // All four are joined to the centre picture (3).
    for (const int scene : {7, 11, 15, 19})
        b.plainArrow(scene, 3);
    return b.take();
}

} // namespace TemplateLists
