/*
 * Paints a fixed set of invented pictures: interiors, chairs, materials and landscapes.
 * templatePictures() ties each name to a size, a grain strength and a scene function;
 * paintPicture() runs that function on a blank image and then adds grain. The scenes are layered
 * from back to front out of shared helpers for gradients, glows, ridges, clouds and chairs. Their
 * Dice start from constants, so a scene repeats from run to run, and the caller's seed changes
 * only the grain. Pen, brush and render hints stay on the painter between helpers, so the order of
 * calls matters.
 */
#include "picture_painter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace {

// A fixed random sequence (splitmix64), the same on every platform and run.
class Dice
{
public:
    explicit Dice(quint64 seed)
        : m_state(seed)
    {
    }
    // Steps the state by a constant and mixes a copy of it. The arithmetic is unsigned, so
    // overflow wraps by definition. Adding or removing a single call shifts every later value
    // drawn from the same Dice, and so changes the rest of that scene.
    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // In [0, 1).
    double unit() { return double(next() >> 11) / double(1ULL << 53); }
    // Uses up exactly one step of the sequence. With 95 and 125, a unit() of 0.5 gives 110.
    double between(double low, double high) { return low + (high - low) * unit(); }

private:
    quint64 m_state;
};

// Film grain: the picture reads as a photograph, and the JPEG keeps some weight.
void addGrain(QImage &image, int amplitude, quint64 seed)
{
    Dice dice(seed);
    for (int y = 0; y < image.height(); ++y) {
        // The cast needs a format of 32 bits per pixel, which paintPicture() provides.
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // With amplitude 6 the remainder runs from 0 to 12, so the shift runs from -6 to 6. An
            // amplitude of 0 gives a shift of 0.
            const int shift = int(dice.next() % (2 * amplitude + 1)) - amplitude;
            // One shift serves all three channels, so the grain changes brightness and adds no
            // coloured specks. The clamp keeps bright and dark pixels from wrapping: 252 + 6
            // becomes 255, not 2.
            const auto channel = [&](int value) { return std::clamp(value + shift, 0, 255); };
            line[x] = qRgb(channel(qRed(line[x])), channel(qGreen(line[x])), channel(qBlue(line[x])));
        }
    }
}

// Stops are fractions of the rectangle's height, 0 at the top. Beyond the outermost stops the
// nearest colour simply goes on, so a list ending at 0.75 fills the last quarter evenly. The
// painter's pen and brush are left as they were.
void fillVertical(QPainter &p, const QRectF &rect, const QList<std::pair<double, QColor>> &stops)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    for (const auto &[at, colour] : stops)
        gradient.setColorAt(at, colour);
    p.fillRect(rect, gradient);
}

// Fades from the given colour, with its own alpha, to the same colour at alpha 0 on the rim, so
// the disc shows no edge. A black colour makes a soft shadow. It leaves the painter without a pen
// and with the gradient as brush; several scenes count on the missing pen.
void glow(QPainter &p, QPointF centre, double radius, QColor colour)
{
    QRadialGradient gradient(centre, radius);
    gradient.setColorAt(0, colour);
    colour.setAlpha(0);
    gradient.setColorAt(1, colour);
    p.setPen(Qt::NoPen);
    p.setBrush(gradient);
    p.drawEllipse(centre, radius, radius);
}

// A ridge line across the picture, filled down to the bottom.
void ridge(
    QPainter &p, const QSizeF &size, double baseY, double amplitude, const QColor &colour, quint64 seed)
{
    // Adds three sine waves, the later ones faster and weaker: amplitude, a half and a third of
    // it. Together they can move the line at most 11/6 of the amplitude from baseY, so an
    // amplitude of 90 pixels strays up to 165.
    Dice dice(seed);
    double phase[3], frequency[3];
    for (int k = 0; k < 3; ++k) {
        phase[k] = dice.between(0, 6.28);
        frequency[k] = dice.between(1.5, 4.0) * (k + 1);
    }
    // Starts in the lower left corner; the lines after the loop go through the lower right one, so
    // the area below the ridge is filled. What should stand in front must be drawn later.
    QPainterPath path(QPointF(0, size.height()));
    // Always 201 points, whatever the picture's width; x = 200 gives t = 1, so the line reaches
    // the right edge exactly.
    for (int x = 0; x <= 200; ++x) {
        const double t = x / 200.0;
        double y = baseY;
        for (int k = 0; k < 3; ++k)
            y += amplitude / (k + 1) * std::sin(frequency[k] * t * 3.14159 + phase[k]);
        path.lineTo(t * size.width(), y);
    }
    path.lineTo(size.width(), size.height());
    path.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path);
}

// The band bounds only the centres of the clouds; their puffs can reach past it. Each cloud is
// five flat, see-through ellipses that thicken where they overlap.
void clouds(QPainter &p, const QRectF &band, int count, QColor colour, quint64 seed)
{
    Dice dice(seed);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < count; ++i) {
        const QPointF centre(
            dice.between(band.left(), band.right()), dice.between(band.top(), band.bottom()));
        const double width = dice.between(0.05, 0.16) * band.width();
        // Replaces whatever alpha the caller's colour had.
        colour.setAlpha(int(dice.between(60, 150)));
        p.setBrush(colour);
        for (int puff = 0; puff < 5; ++puff)
            p.drawEllipse(centre + QPointF(dice.between(-width, width), dice.between(-width, width) * 0.2),
                width * dice.between(0.3, 0.6), width * dice.between(0.15, 0.3));
    }
}

// Lays six planks, each in its own shade with one joint. The joint is measured from x = 0, so the
// floor has to begin at the picture's left edge, as the callers' floors do. Leaves a dark pen set
// on the painter.
void woodFloor(QPainter &p, const QRectF &floor, const QColor &wood, quint64 seed)
{
    Dice dice(seed);
    p.fillRect(floor, wood);
    const double plank = floor.height() / 6;
    for (int row = 0; row < 6; ++row) {
        const QRectF strip(floor.left(), floor.top() + row * plank, floor.width(), plank);
        // darker() takes a percentage: 125 darkens, while a value below 100, such as 95, lightens
        // a little.
        p.fillRect(strip, wood.darker(int(dice.between(95, 125))));
        p.setPen(QPen(wood.darker(170), 2));
        p.drawLine(strip.bottomLeft(), strip.bottomRight());
        const double joint = dice.between(0.1, 0.9) * floor.width();
        p.drawLine(QPointF(joint, strip.top()), QPointF(joint, strip.bottom()));
    }
}

// Draws in units of a chair's seat height, from a point on the floor.
struct ChairFrame
{
    // Held by reference, so a frame must not outlive the painter.
    QPainter &p;
    QPointF origin;
    double size;

    // The origin lies on the floor and y grows downwards, so heights are negative. With size 300
    // and origin (600, 1300), at(1, -1) is (900, 1000).
    QPointF at(double x, double y) const { return origin + QPointF(x * size, y * size); }
    // The width is in seat heights too: 0.07 at size 300 is 21 pixels. The round caps reach half a
    // width past both ends. The pen stays set, so a filled shape drawn next must clear it first or
    // it gets an outline.
    void beam(QPointF from, QPointF to, double width, const QColor &colour) const
    {
        p.setPen(QPen(colour, width * size, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(from, to);
    }
};

// A wooden chair seen from the side, facing left, standing with its front leg's foot at `foot`.
// `size` is the seat height in pixels.
void sideChair(QPainter &p, QPointF foot, double size, const QColor &wood, const QColor &cushion)
{
    const ChairFrame chair {p, foot, size};
    const auto at = [&](double x, double y) { return chair.at(x, y); };
    glow(p, at(0.55, 0.02), size * 0.75, QColor(0, 0, 0, 90));
    // The back leg and the back post are one slanted beam. It is drawn before the seat, which then
    // covers it where they cross.
    chair.beam(at(0.95, 0), at(1.12, -1.85), 0.07, wood.darker(115));
    chair.beam(at(0.02, 0), at(0.06, -0.95), 0.065, wood);
    chair.beam(at(0.04, -0.32), at(0.98, -0.32), 0.035, wood.darker(110));
    // The back rest, a curved board seen edge on, and a lower rail.
    QPainterPath rest(at(0.98, -1.8));
    rest.quadTo(at(1.16, -1.66), at(1.08, -1.42));
    p.setPen(QPen(wood.lighter(110), 0.1 * size, Qt::SolidLine, Qt::RoundCap));
    // drawPath() also fills an open path, as if its ends were joined; without a brush only the
    // thick stroke is drawn.
    p.setBrush(Qt::NoBrush);
    p.drawPath(rest);
    chair.beam(at(1.0, -1.3), at(1.1, -1.28), 0.06, wood);
    p.setPen(Qt::NoPen);
    p.setBrush(wood.lighter(105));
    p.drawRoundedRect(QRectF(at(-0.04, -1.0), at(1.06, -0.9)), size * 0.02, size * 0.02);
    QLinearGradient pad(at(0, -1.14), at(0, -1.0));
    pad.setColorAt(0, cushion.lighter(112));
    pad.setColorAt(1, cushion.darker(112));
    p.setBrush(pad);
    // The pad reaches down to -0.99 while the board's top is at -1.0, so the two overlap slightly
    // and no gap shows.
    p.drawRoundedRect(QRectF(at(0.0, -1.14), at(1.0, -0.99)), size * 0.06, size * 0.06);
}

// A wooden chair seen from the front, its seat centred on `centre`; `size` is the seat height.
void frontChair(QPainter &p, QPointF floorCentre, double size, const QColor &wood, const QColor &cushion)
{
    // The origin is the point on the floor midway between the front legs, not the middle of the
    // seat, which lies about one unit above it.
    const ChairFrame chair {p, floorCentre, size};
    const auto at = [&](double x, double y) { return chair.at(x, y); };
    glow(p, at(0, 0.02), size * 0.8, QColor(0, 0, 0, 80));
    // Back posts first: they stand behind the seat.
    chair.beam(at(-0.42, -0.05), at(-0.44, -1.9), 0.07, wood.darker(120));
    chair.beam(at(0.42, -0.05), at(0.44, -1.9), 0.07, wood.darker(120));
    chair.beam(at(-0.46, -1.82), at(0.46, -1.82), 0.12, wood);
    chair.beam(at(-0.42, -1.45), at(0.42, -1.45), 0.06, wood.darker(108));
    chair.beam(at(-0.5, 0), at(-0.48, -0.95), 0.075, wood);
    chair.beam(at(0.5, 0), at(0.48, -0.95), 0.075, wood);
    chair.beam(at(-0.5, -0.3), at(0.5, -0.3), 0.035, wood.darker(110));
    // The front edge is 1.12 units wide and the back edge, drawn higher up, only 0.92, which makes
    // the seat seem to recede. At size 300 that is 336 against 276 pixels.
    QPainterPath seat;
    seat.moveTo(at(-0.56, -0.92));
    seat.lineTo(at(0.56, -0.92));
    seat.lineTo(at(0.46, -1.08));
    seat.lineTo(at(-0.46, -1.08));
    seat.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(wood.lighter(108));
    p.drawPath(seat);
    // An invalid colour means a chair without a cushion; farmhouseChair() passes QColor() for
    // that.
    if (cushion.isValid()) {
        p.setBrush(cushion);
        p.drawRoundedRect(QRectF(at(-0.46, -1.2), at(0.46, -1.0)), size * 0.07, size * 0.07);
    }
}

// The sun's place is given in fractions of the picture, and the ridges are listed from the
// farthest to the nearest, since each one is painted over those before it.
void landscapeScene(QPainter &p, const QSizeF &size, const QList<std::pair<double, QColor>> &sky, QPointF sun,
    const QColor &sunColour, const QList<QColor> &ridges, quint64 seed)
{
    fillVertical(p, QRectF(QPointF(0, 0), size), sky);
    glow(p, QPointF(sun.x() * size.width(), sun.y() * size.height()), size.width() * 0.25, sunColour);
    // Nearer ridges sit lower and are flatter. At a height of 1000, four ridges have baselines
    // 500, 620, 740 and 860 and amplitudes 90, 75, 60 and 45. A seventh would have amplitude 0 and
    // be a straight line. Adding i to the seed gives each ridge its own outline.
    for (int i = 0; i < ridges.size(); ++i)
        ridge(p, size, size.height() * (0.5 + 0.12 * i), size.height() * (0.09 - 0.015 * i), ridges[i],
            seed + i);
}

// The mist comes last so that it veils the ridges. Its alpha goes from 0 to 120 and back to 0, so
// the band from 0.62 to 0.82 of the height has no visible border.
void valleyAtDawn(QPainter &p, const QSizeF &size)
{
    landscapeScene(p, size,
        {{0, QColor(0x4A, 0x5A, 0x8E)}, {0.55, QColor(0xE9, 0xA3, 0x8C)}, {0.75, QColor(0xF7, 0xCF, 0x9F)}},
        {0.62, 0.58}, QColor(255, 236, 190, 230),
        {QColor(0x9C, 0x8F, 0xB2), QColor(0x6F, 0x6A, 0x8F), QColor(0x46, 0x55, 0x62),
            QColor(0x2B, 0x44, 0x36)},
        11);
    // Mist lying in the valley.
    fillVertical(p, QRectF(0, size.height() * 0.62, size.width(), size.height() * 0.2),
        {{0, QColor(255, 240, 230, 0)}, {0.5, QColor(255, 240, 230, 120)}, {1, QColor(255, 240, 230, 0)}});
}

void lakeAtNoon(QPainter &p, const QSizeF &size)
{
    const double w = size.width(), h = size.height();
    // The sky covers the full height but its last stop is at 0.5; the pale colour goes on below,
    // behind the hills.
    fillVertical(p, QRectF(0, 0, w, h), {{0, QColor(0x3F, 0x86, 0xD0)}, {0.5, QColor(0xBF, 0xE0, 0xF6)}});
    clouds(p, QRectF(0, h * 0.05, w, h * 0.25), 9, Qt::white, 21);
    ridge(p, size, h * 0.45, h * 0.06, QColor(0x7D, 0x95, 0xAA), 22);
    ridge(p, size, h * 0.52, h * 0.02, QColor(0x2E, 0x5A, 0x3A), 23);
    // The ridges are filled down to the bottom edge, so the water has to come after them to cut
    // them off at the shore, at 0.56 of the height.
    fillVertical(
        p, QRectF(0, h * 0.56, w, h * 0.44), {{0, QColor(0x4A, 0x8C, 0xBE)}, {1, QColor(0x1F, 0x4E, 0x78)}});
    Dice dice(24);
    for (int i = 0; i < 160; ++i) {
        const double y = dice.between(h * 0.58, h);
        const double x = dice.between(0, w);
        p.setPen(QPen(QColor(255, 255, 255, int(dice.between(40, 140))), dice.between(1, 3)));
        // Glints shrink towards the far shore: a length of 60 drawn at 0.6 of the height becomes
        // 36 pixels.
        p.drawLine(QPointF(x, y), QPointF(x + dice.between(10, 60) * (y / h), y));
    }
    // A sailing boat crossing the lake.
    const QPointF hull(w * 0.58, h * 0.72);
    // The boat is measured in pixels, not in fractions of the picture. At 1500 by 1000 the hull's
    // anchor is (870, 720) and the mast's top is at y = 450.
    QPainterPath boat;
    boat.moveTo(hull + QPointF(-110, 0));
    boat.lineTo(hull + QPointF(120, 0));
    boat.lineTo(hull + QPointF(85, 32));
    boat.lineTo(hull + QPointF(-80, 32));
    boat.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x5A, 0x35, 0x22));
    p.drawPath(boat);
    QPainterPath sail;
    sail.moveTo(hull + QPointF(5, -260));
    sail.lineTo(hull + QPointF(100, -12));
    sail.lineTo(hull + QPointF(5, -12));
    sail.closeSubpath();
    // Starts a second outline in the same path, so one call paints both sails. They end 5 pixels
    // to either side of the centre line, leaving room for the mast.
    sail.moveTo(hull + QPointF(-5, -220));
    sail.lineTo(hull + QPointF(-5, -12));
    sail.lineTo(hull + QPointF(-90, -12));
    sail.closeSubpath();
    p.setBrush(QColor(0xF6, 0xF3, 0xEA));
    p.drawPath(sail);
    p.setPen(QPen(QColor(0x3A, 0x2A, 0x20), 5));
    p.drawLine(hull + QPointF(0, -270), hull);
}

void peaksAtDusk(QPainter &p, const QSizeF &size)
{
    const double w = size.width(), h = size.height();
    fillVertical(p, QRectF(0, 0, w, h),
        {{0, QColor(0x1E, 0x22, 0x4E)}, {0.45, QColor(0x8E, 0x5B, 0x8C)}, {0.7, QColor(0xF0, 0xA0, 0x64)}});
    Dice dice(31);
    for (int i = 0; i < 5; ++i) {
        // Peaks stand 0.2 of the width apart, 300 pixels at 1500. Jitter can widen that to 420,
        // which is just what two of the narrowest halves, 0.14 of the width each, still span, so
        // the feet of neighbours meet.
        const double x = w * (0.1 + 0.2 * i) + dice.between(-60, 60);
        const double top = h * dice.between(0.22, 0.42);
        const double half = w * dice.between(0.14, 0.22);
        QPainterPath peak;
        peak.moveTo(x - half, h * 0.75);
        peak.lineTo(x, top);
        peak.lineTo(x + half, h * 0.75);
        peak.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x2B, 0x25, 0x42));
        p.drawPath(peak);
        // The last light catches the western faces.
        QPainterPath lit;
        // A sliver inside the left face: it shares the summit, and its foot lies between 0.55 and
        // 0.25 of the half width left of it. Being see-through, it tints the dark rock.
        lit.moveTo(x, top);
        lit.lineTo(x - half * 0.55, h * 0.75);
        lit.lineTo(x - half * 0.25, h * 0.75);
        lit.closeSubpath();
        p.setBrush(QColor(0xD9, 0x8C, 0x6A, 150));
        p.drawPath(lit);
    }
    // The band is wider than the picture so that clouds also cover its sides. It starts at 0.68 of
    // the height, and so hides much of the straight line at 0.75 where the peaks end.
    clouds(p, QRectF(-w * 0.1, h * 0.68, w * 1.2, h * 0.35), 40, QColor(0xF6, 0xD8, 0xE0), 32);
}

void beachAtSunset(QPainter &p, const QSizeF &size)
{
    const double w = size.width(), h = size.height();
    fillVertical(p, QRectF(0, 0, w, h * 0.55),
        {{0, QColor(0x3A, 0x2C, 0x5A)}, {0.6, QColor(0xEE, 0x86, 0x4A)}, {1, QColor(0xFF, 0xD0, 0x7E)}});
    glow(p, QPointF(w * 0.5, h * 0.55), w * 0.3, QColor(255, 214, 140, 200));
    // No pen is set here: glow() has left the painter without one, so the sun gets no outline.
    p.setBrush(QColor(0xFF, 0xE6, 0xAA));
    p.drawEllipse(QPointF(w * 0.5, h * 0.53), w * 0.06, w * 0.06);
    // Must follow the sun. At 1500 by 1000 the disc reaches from y = 440 to 620, and the sea,
    // starting at 550, hides its lower part.
    fillVertical(
        p, QRectF(0, h * 0.55, w, h * 0.2), {{0, QColor(0x6A, 0x4A, 0x70)}, {1, QColor(0x34, 0x2E, 0x50)}});
    Dice dice(41);
    for (int i = 0; i < 120; ++i) {
        const double y = dice.between(h * 0.56, h * 0.75);
        // The glitter widens towards the viewer. The factor is about 1 at the horizon and 2 at the
        // beach, so the spread grows from 0.15 to 0.3 of the width on either side.
        const double x = w * 0.5 + dice.between(-0.15, 0.15) * w * (1 + (y - h * 0.55) / (h * 0.2));
        p.setPen(QPen(QColor(255, 200, 120, int(dice.between(60, 180))), dice.between(1.5, 4)));
        p.drawLine(QPointF(x, y), QPointF(x + dice.between(20, 70), y));
    }
    fillVertical(
        p, QRectF(0, h * 0.75, w, h * 0.25), {{0, QColor(0xD8, 0xA8, 0x78)}, {1, QColor(0xA9, 0x7A, 0x55)}});
    p.setPen(QPen(QColor(255, 245, 230, 170), 4));
    for (int i = 0; i < 3; ++i) {
        QPainterPath wave;
        // The three waves lie close together, at y = 760, 775 and 790 for a height of 1000; adding
        // i to the sine's phase keeps them from running parallel.
        const double y = h * (0.76 + 0.015 * i);
        wave.moveTo(0, y);
        for (int x = 0; x <= 20; ++x)
            wave.lineTo(w * x / 20.0, y + 6 * std::sin(x * 1.3 + i));
        p.drawPath(wave);
    }
}

void readingArmchair(QPainter &p, const QSizeF &size)
{
    const double w = size.width(), h = size.height();
    fillVertical(p, QRectF(0, 0, w, h * 0.7), {{0, QColor(0xC9, 0xB1, 0x92)}, {1, QColor(0xE2, 0xCF, 0xB4)}});
    // Window light falling on the wall.
    QPainterPath light;
    light.moveTo(w * 0.55, h * 0.08);
    light.lineTo(w * 0.95, h * 0.12);
    light.lineTo(w * 0.9, h * 0.5);
    light.lineTo(w * 0.5, h * 0.46);
    light.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 244, 220, 90));
    p.drawPath(light);
    woodFloor(p, QRectF(0, h * 0.7, w, h * 0.3), QColor(0x8A, 0x5A, 0x3B), 51);
    // Besides the shadow, this clears the pen woodFloor() left behind; the feet and cushions below
    // rely on that to have no outline.
    glow(p, QPointF(w * 0.5, h * 0.8), w * 0.5, QColor(0, 0, 0, 110));
    const QColor leather(0x7A, 0x40, 0x22);
    // Sets only the brush. The shade runs from the upper left corner to the lower right one, so
    // all parts seem lit from the same side.
    const auto cushion = [&](const QRectF &rect, double radius) {
        QLinearGradient shade(rect.topLeft(), rect.bottomRight());
        shade.setColorAt(0, leather.lighter(125));
        shade.setColorAt(1, leather.darker(130));
        p.setBrush(shade);
        p.drawRoundedRect(rect, radius, radius);
    };
    p.setBrush(QColor(0x3A, 0x24, 0x18));
    p.drawRect(QRectF(w * 0.2, h * 0.74, w * 0.05, h * 0.06));
    p.drawRect(QRectF(w * 0.75, h * 0.74, w * 0.05, h * 0.06));
    // Painted from back to front: the back, the body, the two arms and last the seat cushion. The
    // arms end at 0.24 and begin again at 0.76 of the width, exactly where the seat cushion fits
    // between them.
    cushion(QRectF(w * 0.2, h * 0.3, w * 0.6, h * 0.32), w * 0.08);
    cushion(QRectF(w * 0.12, h * 0.46, w * 0.76, h * 0.28), w * 0.06);
    cushion(QRectF(w * 0.08, h * 0.42, w * 0.16, h * 0.32), w * 0.06);
    cushion(QRectF(w * 0.76, h * 0.42, w * 0.16, h * 0.32), w * 0.06);
    cushion(QRectF(w * 0.24, h * 0.5, w * 0.52, h * 0.1), w * 0.04);
}

void lampAndShelf(QPainter &p, const QSizeF &size)
{
    const double w = size.width(), h = size.height();
    fillVertical(p, QRectF(0, 0, w, h), {{0, QColor(0x3E, 0x33, 0x2C)}, {1, QColor(0x55, 0x45, 0x3A)}});
    glow(p, QPointF(w * 0.3, h * 0.22), w * 0.7, QColor(255, 200, 130, 120));
    // A walnut shelf of books along the right.
    const QRectF shelf(w * 0.52, h * 0.05, w * 0.44, h * 0.88);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4E, 0x32, 0x20));
    p.drawRect(shelf);
    Dice dice(61);
    // The draw below takes the remainder by 6, so that number has to change along with this list.
    const QColor spines[] = {QColor(0x9A, 0x52, 0x1B), QColor(0x3A, 0x4B, 0xA6), QColor(0xB2, 0x26, 0x2D),
        QColor(0xD8, 0xC8, 0xA8), QColor(0x4A, 0x48, 0x44), QColor(0x6F, 0x8F, 0x6A)};
    for (int row = 0; row < 6; ++row) {
        // The lower edge of this row. At a height of 1500 the shelf is 1320 tall and each row 220,
        // so the first one ends at y = 295.
        const double bottom = shelf.top() + shelf.height() * (row + 1) / 6.0;
        p.setBrush(QColor(0x6B, 0x45, 0x2B));
        p.drawRect(QRectF(shelf.left(), bottom - 12, shelf.width(), 12));
        double x = shelf.left() + 10;
        // Every book moves x on by at least 20 pixels, its smallest width of 18 and the gap of 2,
        // so the loop ends.
        while (x < shelf.right() - 30) {
            const double width = dice.between(18, 42);
            // At most 0.85 of a row, so books stay clear of the board above: in a row of 220 they
            // are 121 to 187 tall.
            const double height = shelf.height() / 6.0 * dice.between(0.55, 0.85);
            p.setBrush(spines[dice.next() % 6].darker(int(dice.between(90, 130))));
            p.drawRect(QRectF(x, bottom - 12 - height, width, height));
            x += width + 2;
        }
    }
    // The floor lamp: a pole, a base and a glowing shade.
    p.setBrush(QColor(0x22, 0x1C, 0x18));
    p.drawRect(QRectF(w * 0.28, h * 0.24, 10, h * 0.7));
    p.drawEllipse(QPointF(w * 0.285, h * 0.95), w * 0.12, h * 0.012);
    QPainterPath shade;
    shade.moveTo(w * 0.18, h * 0.16);
    shade.lineTo(w * 0.4, h * 0.16);
    shade.lineTo(w * 0.46, h * 0.26);
    shade.lineTo(w * 0.12, h * 0.26);
    shade.closeSubpath();
    p.setBrush(QColor(0xF4, 0xDD, 0xB0));
    p.drawPath(shade);
    // Comes last so that the light lies over the pole, the shade and the near edge of the shelf:
    // it reaches 0.59 of the width, and the shelf starts at 0.52.
    glow(p, QPointF(w * 0.29, h * 0.3), w * 0.3, QColor(255, 230, 170, 160));
}

void livingRoom(QPainter &p, const QSizeF &size)
{
    const double w = size.width(), h = size.height();
    fillVertical(
        p, QRectF(0, 0, w, h * 0.72), {{0, QColor(0xE4, 0xD8, 0xC6)}, {1, QColor(0xD2, 0xC2, 0xAB)}});
    // A tall window on the left.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF2, 0xF4, 0xF0));
    p.drawRect(QRectF(w * 0.06, h * 0.08, w * 0.26, h * 0.56));
    p.setPen(QPen(QColor(0xB8, 0xA6, 0x8C), 10));
    p.drawLine(QPointF(w * 0.19, h * 0.08), QPointF(w * 0.19, h * 0.64));
    p.drawLine(QPointF(w * 0.06, h * 0.36), QPointF(w * 0.32, h * 0.36));
    // The floor is laid before the light and the chair, as both fall on it.
    woodFloor(p, QRectF(0, h * 0.72, w, h * 0.28), QColor(0xA8, 0x7B, 0x55), 71);
    glow(p, QPointF(w * 0.3, h * 0.8), w * 0.3, QColor(255, 250, 235, 80));
    sideChair(p, QPointF(w * 0.45, h * 0.88), h * 0.3, QColor(0xB8, 0x86, 0x50), QColor(0xE5, 0xDC, 0xC8));
    // A side table with a plant.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x6B, 0x45, 0x2B));
    p.drawRect(QRectF(w * 0.72, h * 0.6, w * 0.16, h * 0.03));
    p.drawRect(QRectF(w * 0.74, h * 0.63, w * 0.015, h * 0.24));
    p.drawRect(QRectF(w * 0.845, h * 0.63, w * 0.015, h * 0.24));
    p.setBrush(QColor(0xC9, 0x8B, 0x62));
    p.drawRect(QRectF(w * 0.77, h * 0.52, w * 0.06, h * 0.08));
    // The leaves are placed and sized in pixels around a point just above the pot, so they do not
    // grow with the picture.
    Dice dice(72);
    for (int leaf = 0; leaf < 14; ++leaf) {
        p.setBrush(QColor(0x3E, 0x6B, 0x3A).lighter(int(dice.between(80, 140))));
        p.drawEllipse(QPointF(w * 0.8 + dice.between(-70, 70), h * 0.45 + dice.between(-90, 40)), 34, 16);
    }
}

void leather(QPainter &p, const QSizeF &size)
{
    const double w = size.width(), h = size.height();
    QRadialGradient base(QPointF(w * 0.4, h * 0.35), w * 0.8);
    base.setColorAt(0, QColor(0x8A, 0x4E, 0x2C));
    base.setColorAt(1, QColor(0x4E, 0x27, 0x14));
    p.fillRect(QRectF(QPointF(0, 0), size), base);
    Dice dice(81);
    p.setPen(Qt::NoPen);
    // Each blotch is faint, with an alpha of 10 to 40 out of 255; the mottling comes from hundreds
    // of them overlapping.
    for (int i = 0; i < 900; ++i) {
        p.setBrush(QColor(0x2A, 0x14, 0x0A, int(dice.between(10, 40))));
        p.drawEllipse(
            QPointF(dice.between(0, w), dice.between(0, h)), dice.between(4, 22), dice.between(3, 14));
    }
    for (int i = 0; i < 14; ++i) {
        QPainterPath crease(QPointF(dice.between(0, w), dice.between(0, h)));
        // The arguments are worked out before the curve is added, so all three currentPosition()
        // calls give the crease's starting point, and the offsets are relative to it rather than
        // to each other.
        crease.cubicTo(crease.currentPosition() + QPointF(dice.between(-200, 200), dice.between(-80, 80)),
            crease.currentPosition() + QPointF(dice.between(-200, 200), dice.between(-80, 80)),
            crease.currentPosition() + QPointF(dice.between(-300, 300), dice.between(-120, 120)));
        p.setPen(QPen(QColor(0x24, 0x10, 0x08, 90), dice.between(2, 5)));
        // Without this the curves would be filled with the last blotch's brush.
        p.setBrush(Qt::NoBrush);
        p.drawPath(crease);
    }
    // Stitching along two edges of the seat pad.
    QPen stitch(QColor(0xE0, 0xBC, 0x8E), 5, Qt::DashLine, Qt::RoundCap);
    // Dash lengths count in pen widths: 3 at a 5 pixel pen is 15 pixels on and 15 off. The round
    // caps lengthen each stitch to about 20 and leave gaps of about 10.
    stitch.setDashPattern({3, 3});
    p.setPen(stitch);
    p.drawLine(QPointF(60, 60), QPointF(60, h - 60));
    p.drawLine(QPointF(60, h - 60), QPointF(w - 60, h - 60));
}

void oiledOak(QPainter &p, const QSizeF &size)
{
    const double w = size.width(), h = size.height();
    p.fillRect(QRectF(QPointF(0, 0), size), QColor(0xB8, 0x8A, 0x5A));
    Dice dice(91);
    const QPointF knot(w * 0.62, h * 0.58);
    for (int line = 0; line < 150; ++line) {
        // Lines may start up to 40 pixels outside, so the sides stay covered where the grain sways
        // inwards.
        const double x0 = dice.between(-40, w + 40);
        const double sway = dice.between(4, 14), phase = dice.between(0, 6.28);
        QPainterPath grain(QPointF(x0, 0));
        for (int y = 0; y <= 60; ++y) {
            const double py = h * y / 60.0;
            double x = x0 + sway * std::sin(py / h * 6.0 + phase);
            // Lines bend round the knot.
            const double dy = (py - knot.y()) / (h * 0.12);
            // Pushes the line away from the knot, to the left or right depending on where it
            // started. The push is 60 pixels at most and fades with distance both ways. At the
            // knot's height, a line starting 120 pixels to its left moves about 22 pixels further
            // left.
            x += std::exp(-dy * dy) * 60.0 * (x0 < knot.x() ? -1 : 1)
                * std::exp(-std::abs(x0 - knot.x()) / 120.0);
            grain.lineTo(x, py);
        }
        p.setPen(QPen(QColor(0x6E, 0x46, 0x24, int(dice.between(30, 110))), dice.between(1, 4)));
        p.drawPath(grain);
    }
    // Six upright ellipses, the largest 42 by 96 pixels in radius. No brush has been set on this
    // painter, so they stay hollow.
    for (int ring = 1; ring < 7; ++ring) {
        p.setPen(QPen(QColor(0x5A, 0x36, 0x1A, 120), 2));
        p.drawEllipse(knot, ring * 7.0, ring * 16.0);
    }
    // The oil's satin sheen.
    fillVertical(p, QRectF(0, 0, w, h),
        {{0, QColor(255, 240, 210, 0)}, {0.4, QColor(255, 240, 210, 45)}, {0.7, QColor(255, 240, 210, 0)}});
}

void linen(QPainter &p, const QSizeF &size)
{
    // Crisp threads: the weave is drawn without smoothing.
    p.setRenderHint(QPainter::Antialiasing, false);
    const double w = size.width(), h = size.height();
    p.fillRect(QRectF(QPointF(0, 0), size), QColor(0xE4, 0xDA, 0xCA));
    Dice dice(111);
    // The darker threads run across, the lighter ones after them run down. Each starts on a 5
    // pixel grid and tilts by up to 2 pixels, so the weave looks uneven.
    for (double y = 0; y < h; y += 5) {
        p.setPen(QPen(QColor(0x9C, 0x8C, 0x74, int(dice.between(20, 80))), dice.between(1, 2.5)));
        p.drawLine(QPointF(0, y), QPointF(w, y + dice.between(-2, 2)));
    }
    for (double x = 0; x < w; x += 5) {
        p.setPen(QPen(QColor(0xFF, 0xFB, 0xF2, int(dice.between(20, 90))), dice.between(1, 2.5)));
        p.drawLine(QPointF(x, 0), QPointF(x + dice.between(-2, 2), h));
    }
    // A soft fold across the cloth.
    QLinearGradient fold(QPointF(0, h * 0.3), QPointF(w, h * 0.7));
    // Both outer stops have alpha 0, so only a slanting band in the middle is darkened and the
    // rest of the cloth keeps its colour.
    fold.setColorAt(0.3, QColor(0, 0, 0, 0));
    fold.setColorAt(0.5, QColor(60, 40, 20, 50));
    fold.setColorAt(0.7, QColor(0, 0, 0, 0));
    p.fillRect(QRectF(QPointF(0, 0), size), fold);
}

// The wall changes from top to bottom colour over three quarters of the height, then darkens
// slightly like a floor. The pale glow lies behind whatever the caller draws next.
void studioBackdrop(QPainter &p, const QSizeF &size, const QColor &top, const QColor &bottom)
{
    fillVertical(p, QRectF(QPointF(0, 0), size), {{0, top}, {0.75, bottom}, {1, bottom.darker(110)}});
    glow(
        p, QPointF(size.width() * 0.5, size.height() * 0.45), size.width() * 0.45, QColor(255, 255, 255, 70));
}

void oakChairHero(QPainter &p, const QSizeF &size)
{
    studioBackdrop(p, size, QColor(0xD9, 0xD4, 0xCC), QColor(0xBD, 0xB5, 0xAA));
    // The given point is the front foot and the chair extends to the right of it, so 0.4 of the
    // width puts the chair near the middle: at 1600 by 900 it reaches from about 640 to 983.
    sideChair(p, QPointF(size.width() * 0.4, size.height() * 0.86), size.height() * 0.34,
        QColor(0xC0, 0x8C, 0x55), QColor(0x5A, 0x36, 0x22));
}

void oakAndLinenChair(QPainter &p, const QSizeF &size)
{
    studioBackdrop(p, size, QColor(0xEC, 0xE6, 0xDC), QColor(0xD3, 0xC9, 0xBA));
    frontChair(p, QPointF(size.width() * 0.5, size.height() * 0.86), size.height() * 0.3,
        QColor(0xC4, 0x92, 0x5C), QColor(0xE8, 0xE0, 0xD0));
}

void farmhouseChair(QPainter &p, const QSizeF &size)
{
    const double w = size.width(), h = size.height();
    // A workshop wall of rough boards.
    Dice dice(131);
    // Each board is a pixel wider than its share and the next one covers the extra, so no gap can
    // show between them.
    for (int board = 0; board < 8; ++board)
        p.fillRect(QRectF(w * board / 8.0, 0, w / 8.0 + 1, h * 0.78),
            QColor(0x8E, 0x7A, 0x62).darker(int(dice.between(95, 125))));
    p.fillRect(QRectF(0, h * 0.78, w, h * 0.22), QColor(0x6E, 0x64, 0x58));
    const QColor paint(0x6E, 0x8C, 0x74);
    frontChair(p, QPointF(w * 0.5, h * 0.88), h * 0.3, paint, QColor());
    // Chipped paint shows the wood underneath, only where the chair is. The raster engine has
    // drawn everything so far straight into the picture.
    const QImage painted = static_cast<const QImage *>(p.device())->copy();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xA8, 0x7A, 0x4E));
    // Spots are tested against the copy, so chips already painted do not affect later ones. The
    // copy is taken by casting the painter's device without a check, so this scene can only be
    // painted onto a QImage.
    for (int chip = 0; chip < 400; ++chip) {
        const QPointF at(w * 0.5 + dice.between(-0.2, 0.2) * w, h * dice.between(0.3, 0.88));
        const QColor under = painted.pixelColor(at.toPoint());
        // Only the green paint passes: its green exceeds its red by 30, and still by about 25 on
        // the darkened back posts. Wall and floor have more red than green, so spots landing there
        // are skipped.
        if (under.green() > under.red() + 12)
            p.drawEllipse(at, dice.between(2, 7), dice.between(2, 5));
    }
}

} // namespace

// Sizes are in pixels. Some scenes also draw parts in fixed pixels, such as the boat, the shelf
// boards and the stitches, so a changed size alters their proportions as well.
QList<TemplatePicture> templatePictures()
{
    return {
        {"tpl-ref1", 1000, 1500, 6, readingArmchair},
        {"tpl-ref2", 800, 1500, 7, lampAndShelf},
        {"tpl-ref3", 1500, 1000, 6, livingRoom},
        {"tpl-tex1", 1500, 1000, 9, leather},
        {"tpl-tex2", 900, 1200, 7, oiledOak},
        {"tpl-tex3", 1000, 1500, 6, linen},
        {"tpl-optB", 1600, 900, 6, oakChairHero},
        {"tpl-optC", 1000, 1500, 7, oakAndLinenChair},
        {"tpl-before", 1000, 1500, 8, farmhouseChair},
        {"tpl-scene1", 1500, 1000, 7, valleyAtDawn},
        {"tpl-scene2", 1500, 1000, 6, lakeAtNoon},
        {"tpl-scene3", 1500, 1000, 7, peaksAtDusk},
        {"tpl-scene4", 1500, 1000, 6, beachAtSunset},
    };
}

QImage paintPicture(const TemplatePicture &picture, quint64 seed)
{
    // Four bytes per pixel and no transparency, as addGrain() expects.
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    picture.paint(p, QSizeF(image.size()));
    // Painting has to be finished here, because addGrain() writes to the image's memory directly.
    p.end();
    addGrain(image, picture.grain, seed);
    return image;
}
