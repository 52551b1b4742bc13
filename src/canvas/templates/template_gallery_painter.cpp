// The gallery's painter: panel, page and cards, drawn from pictures made once and kept.
#include "canvas/templates/template_gallery_painter.h"

#include "canvas/templates/rounded_shadow.h"
#include "canvas/templates/template_gallery_look.h"
#include "canvas/templates/template_gallery_rules.h"
#include "canvas/templates/template_gallery_state.h"
#include "canvas/templates/template_previews.h"
#include "platform/symbol_images.h"
#include "ui/glass_surface.h"
#include "ui/text_styles.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

using Layout = TemplateGalleryLayout;
using TemplateGalleryLook::gridClip;
using TemplateGalleryLook::secondary;
using TemplateGalleryLook::white;

const QColor pictureFill = QColor::fromRgbF(0.11, 0.11, 0.11);

QRectF scaledAbout(const QRectF &rect, double factor)
{
    const QSizeF size = rect.size() * factor;
    return QRectF(rect.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

// Largest size with the picture's own proportions, centred: 300 × 200 in an area of 600 × 240
// becomes 360 × 240 with 120 free on each side.
QRectF fitted(const QSizeF &picture, const QRectF &area)
{
    const QSizeF size = picture.scaled(area.size(), Qt::KeepAspectRatio);
    return QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

// The width is measured in unscaled points, like the rectangle; the caller scales the painter, so
// rectangle and text shrink together.
void drawText(QPainter &p, const QRectF &rect, const QString &text, const QFont &f, const QColor &colour,
    Qt::Alignment alignment)
{
    p.setFont(f);
    p.setPen(colour);
    p.drawText(rect, int(alignment), QFontMetricsF(f).elidedText(text, Qt::ElideRight, rect.width()));
}

// Whole device pixels, so that cached images are copied, never resampled.
QPointF alignedToDevice(QPointF point, double dpr)
{
    return QPointF(std::round(point.x() * dpr) / dpr, std::round(point.y() * dpr) / dpr);
}

void drawRounded(QPainter &p, const QRectF &rect, double corner, const QColor &fill)
{
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(rect, corner, corner);
}

} // namespace

// Takes the painter's transform as it stands now as the window's coordinates, so a Painter has to
// be made before the panel transform is set. Cached pictures are placed through m_base and panel
// drawing through toWindow * m_base.
TemplateGallery::Painter::Painter(const TemplateGallery &gallery, QPainter &p, const Layout &layout)
    : m_gallery(gallery)
    , m_p(p)
    , m_layout(layout)
    , m_dpr(p.device()->devicePixelRatioF())
    , m_base(p.transform())
{
}

// Makes the dimmed backdrop, the panel and its shadow as one picture of the whole window, keyed by
// device size because scale and position of the panel follow from the window size.
void TemplateGallery::Painter::chrome(const QSize &window)
{
    const QSize device = (QSizeF(window) * m_dpr).toSize();
    const QString key = QStringLiteral("chrome@%1x%2").arg(device.width()).arg(device.height());
    const QImage image = cached(key, [&] {
        QImage made(device, QImage::Format_ARGB32_Premultiplied);
        // Set before painting begins, since the nested Painter reads the ratio from this image and
        // works in window points.
        made.setDevicePixelRatio(m_dpr);
        made.fill(QColor(0, 0, 0, 128));
        QPainter p(&made);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        Painter(m_gallery, p, m_layout).panel();
        return made;
    });
    m_p.drawImage(QPointF(0, 0), image);
}

void TemplateGallery::Painter::panel()
{
    shadow(m_layout.panel, 24, 30, QPointF(0, 10), 0.4);
    // The cached picture is painted in device pixels, so lengths are converted first: 24 at scale
    // 0.5 and ratio 2 stays 24.
    const double corner = 24 * m_layout.scale * m_dpr;
    drawCached(QStringLiteral("panel"), m_layout.panel, [corner](QPainter &p, const QRectF &rect) {
        const SurfaceColors colours = surfaceColors(true, true);
        p.setBrush(colours.fill);
        p.setPen(QPen(colours.hairline, 1));
        // A 1-pixel pen is centred on its outline; moved in by half a pixel, the line lies wholly
        // inside the picture.
        p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), corner, corner);
    });
    m_p.setTransform(m_layout.toWindow * m_base);
}

// Draws the disc directly rather than from the cache, so the painter must already map panel points
// to the window.
void TemplateGallery::Painter::closeButton()
{
    m_p.setPen(Qt::NoPen);
    m_p.setBrush(white(0.08));
    m_p.drawEllipse(m_layout.closeButton);
    symbol(m_layout.closeButton, QStringLiteral("xmark"), 15, Qt::white);
}

void TemplateGallery::Painter::browse(const TemplateGalleryState &state, const QList<CanvasTemplate> &visible)
{
    text(m_layout.title, QStringLiteral("Templates"), systemFont(22, QFont::Bold), Qt::white);
    text(m_layout.subtitle,
        QStringLiteral("Start from a ready-made canvas. Everything on it can be changed."), systemFont(13),
        secondary);
    closeButton();

    const QStringList chips = TemplateGalleryRules::chips();
    for (qsizetype i = 0; i < chips.size() && i < m_layout.chips.size(); ++i) {
        const bool selected = TemplateGalleryRules::isChipSelected(state, chips.at(i));
        capsule(m_layout.chips.at(i), selected ? QColor(Qt::white) : white(0.08));
        text(m_layout.chips.at(i), chips.at(i), systemFont(12, QFont::DemiBold),
            selected ? QColor(Qt::black) : QColor(Qt::white), Qt::AlignCenter);
    }
    capsule(m_layout.searchField, white(0.08));
    symbol(m_layout.searchIcon, QStringLiteral("magnifyingglass"), 14, secondary);
    if (!m_layout.clearButton.isEmpty())
        symbol(m_layout.clearButton, QStringLiteral("xmark.circle.fill"), 14, secondary);

    grid(state, visible);
    text(m_layout.hint, QStringLiteral("Arrow keys to move, Return to open, Esc to close"), systemFont(11),
        secondary, Qt::AlignCenter);
}

void TemplateGallery::Painter::detail(CanvasTemplate tpl)
{
    const QRectF back = m_layout.backButton;
    symbol(QRectF(back.left(), back.top(), 14, back.height()), QStringLiteral("chevron.left"), 17, Qt::white);
    text(back.adjusted(20, 0, 0, 0), QStringLiteral("All Templates"), systemFont(13, QFont::Medium),
        Qt::white);
    closeButton();

    pictureArea(tpl, m_layout.picture, 16);
    text(m_layout.detailTitle, tpl.rawValue(), systemFont(20, QFont::Bold), Qt::white);
    text(m_layout.detailTagline, tpl.tagline(), systemFont(13), secondary);
    text(m_layout.detailSummary, tpl.contentSummary(), systemFont(12), secondary);
    capsule(m_layout.useButton, Qt::white);
    text(m_layout.useButton, QStringLiteral("Use Template"), systemFont(14, QFont::DemiBold), Qt::black,
        Qt::AlignCenter);
}

void TemplateGallery::Painter::rounded(const QRectF &rect, double corner, const QColor &fill)
{
    const double deviceCorner = corner * m_layout.scale * m_dpr;
    drawCached(QStringLiteral("rounded/%1/%2").arg(corner).arg(fill.name(QColor::HexArgb)), rect,
        [&](QPainter &p, const QRectF &device) { drawRounded(p, device, deviceCorner, fill); });
}

void TemplateGallery::Painter::capsule(const QRectF &rect, const QColor &fill)
{
    rounded(rect, rect.height() / 2, fill);
}

void TemplateGallery::Painter::symbol(
    const QRectF &rect, const QString &name, double size, const QColor &colour)
{
    const QString key = QStringLiteral("symbol/%1/%2/%3/%4x%5")
                            .arg(name, colour.name(QColor::HexArgb))
                            .arg(size)
                            .arg(rect.width())
                            .arg(rect.height());
    const double scale = m_layout.scale * m_dpr;
    drawCached(key, rect, [&](QPainter &p, const QRectF &) {
        // The picture being made has device pixels as units, so panel points are scaled up here.
        p.scale(scale, scale);
        SymbolImages::draw(p, QRectF(QPointF(0, 0), rect.size()), name, size, colour);
    });
}

void TemplateGallery::Painter::text(
    const QRectF &rect, const QString &string, const QFont &f, const QColor &colour, Qt::Alignment alignment)
{
    // The key holds what changes the pixels: text, font, colour, alignment and width, as the width
    // decides where the text is elided.
    const QString name = QStringLiteral("text/%1/%2/%3/%4/%5")
                             .arg(string, f.key(), colour.name(QColor::HexArgb))
                             .arg(int(alignment))
                             .arg(rect.width());
    const double scale = m_layout.scale * m_dpr;
    drawCached(name, rect, [&](QPainter &p, const QRectF &) {
        p.scale(scale, scale);
        drawText(p, QRectF(QPointF(0, 0), rect.size()), string, f, colour, alignment);
    });
}

void TemplateGallery::Painter::grid(const TemplateGalleryState &state, const QList<CanvasTemplate> &visible)
{
    m_p.save();
    m_p.setClipRect(gridClip(m_layout));
    if (!m_layout.note.isEmpty())
        text(m_layout.note, QStringLiteral("No exact match. These are the closest:"), systemFont(12),
            white(0.78));
    const int focus = state.templateFocus();
    for (qsizetype i = 0; i < m_layout.cards.size() && i < visible.size(); ++i) {
        const QRectF card = m_layout.cards.at(i);
        // Only what shows is painted; the focused picture's shadow reaches 20 points out.
        if (card.bottom() + 20 < m_layout.grid.top() || card.top() - 20 > m_layout.grid.bottom())
            continue;
        paintCard(visible.at(i), card, m_gallery.focusAmount(int(i), focus));
    }
    // The clip is lifted before the scroll bar: the bar spans 883 to 888 across, while the clip
    // ends at 886.
    m_p.restore();
    if (m_layout.maxScroll() > 0) {
        const QRectF g = m_layout.grid;
        // The thumb takes the visible share of the track, 443 × 443 / 967 = 203 for five cards,
        // but at least 30; its top then moves over the remaining height, so it touches the bottom
        // at the largest scroll. A positive maxScroll keeps both divisions from zero.
        const double thumb = std::max(30.0, g.height() * g.height() / m_layout.contentHeight);
        const double y = g.top() + (g.height() - thumb) * (m_gallery.m_scroll / m_layout.maxScroll());
        capsule(QRectF(g.right() + 9, y, 5, thumb), white(0.28));
    }
}

void TemplateGallery::Painter::paintCard(CanvasTemplate tpl, const QRectF &card, double focus)
{
    if (!copyComposedCard(tpl, card, focus))
        drawCard(tpl, card, focus);
}

// Copies a whole card as one picture and returns false when the card has to be drawn part by part.
// That is so while the focus eases, as each step looks different, and while there is no preview,
// as a kept picture would freeze the spinner.
bool TemplateGallery::Painter::copyComposedCard(CanvasTemplate tpl, const QRectF &card, double focus)
{
    const TemplatePreviews *previews = m_gallery.m_previews;
    if ((focus != 0 && focus != 1) || !previews || !previews->images().contains(tpl))
        return false;
    const QRectF window = m_layout.windowRect(card);
    // The focused shadow reaches twice its 14-point blur beyond the picture, 6 points lower.
    const double reach = (2 * 14 + 6 + 1) * m_layout.scale;
    const QPointF device = (window.topLeft() - QPointF(reach, reach)) * m_dpr;
    const QPointF whole(std::round(device.x()), std::round(device.y()));
    // The kept picture is copied only where its corner falls on a device pixel. At scale 1 and
    // ratio 2 a card top at 143.25 gives (143.25 - 35) × 2 = 216.5, so that card is drawn part by
    // part.
    if (std::abs(device.x() - whole.x()) > 1e-6 || std::abs(device.y() - whole.y()) > 1e-6)
        return false;
    const QPointF origin = whole / m_dpr;
    const QSize size = ((window.size() + QSizeF(2 * reach, 2 * reach)) * m_dpr).toSize();
    // The position is left out, so the same picture serves the card wherever it is scrolled to.
    const QString key = QStringLiteral("card/%1/%2@%3x%4")
                            .arg(tpl.caseName())
                            .arg(int(focus))
                            .arg(size.width())
                            .arg(size.height());
    const QImage image = cached(key, [&] {
        QImage made(size, QImage::Format_ARGB32_Premultiplied);
        made.setDevicePixelRatio(m_dpr);
        made.fill(Qt::transparent);
        QPainter p(&made);
        p.setRenderHints(m_p.renderHints());
        Layout moved = m_layout;
        // Shifts the window so that origin falls on the picture's corner; the card itself then
        // begins reach points in from the left and top.
        moved.toWindow = m_layout.toWindow * QTransform::fromTranslate(-origin.x(), -origin.y());
        // Made before setTransform, so that its m_base is the picture's own identity transform;
        // after it, the panel transform would be applied twice.
        Painter composed(m_gallery, p, moved);
        p.setTransform(moved.toWindow);
        composed.drawCard(tpl, card, focus);
        return made;
    });
    m_p.save();
    m_p.setTransform(m_base);
    m_p.drawImage(origin, image);
    m_p.restore();
    return true;
}

// Draws background, shadows, picture and labels from back to front; focus runs from 0 to 1 and
// blends the resting look into the focused one.
void TemplateGallery::Painter::drawCard(CanvasTemplate tpl, const QRectF &card, double focus)
{
    if (focus > 0) {
        m_p.save();
        m_p.setOpacity(focus);
        rounded(card, 16, white(0.09));
        m_p.restore();
    }
    const QRectF built(card.left() + 8, card.top() + 8, card.width() - 16, Layout::pictureHeight);
    const QRectF raised = scaledAbout(built, 1.015);
    const QRectF area = scaledAbout(built, 1 + 0.015 * focus);
    // Between the two looks the picture of the nearer look is scaled, not made anew.
    if (focus < 1)
        shadow(area, 12, 6, QPointF(0, 2), 0.2, 1 - focus, false);
    // The two shadows cross-fade: at focus 0.25 the resting one has fade 0.75 and this one 0.25.
    if (focus > 0)
        shadow(area, 12, 14, QPointF(0, 6), 0.45, focus, false);
    m_p.setTransform(m_layout.toWindow * m_base);
    pictureArea(tpl, area, 12, focus < 0.5 ? built : raised);

    // Measured from built, not from the grown picture, so the labels stay still while the focus
    // eases.
    const double rowTop = built.bottom() + 8;
    symbol(QRectF(card.left() + 8, rowTop, 14, 18), tpl.symbol(), 13, secondary);
    text(QRectF(card.left() + 8 + 14 + 6, rowTop, card.width() - 36, 18), tpl.rawValue(),
        systemFont(13, QFont::DemiBold), Qt::white);
    text(QRectF(card.left() + 8, rowTop + 18 + 8, card.width() - 16, 15), tpl.tagline(), systemFont(12),
        secondary);
}

void TemplateGallery::Painter::pictureArea(
    CanvasTemplate tpl, const QRectF &area, double corner, std::optional<QRectF> madeFor)
{
    const TemplatePreviews *previews = m_gallery.m_previews;
    const QImage source = previews ? previews->images().value(tpl) : QImage();
    // The placeholder is drawn anew each time, so the spinner can turn; it is not cached.
    if (source.isNull()) {
        QPainterPath clip;
        clip.addRoundedRect(area, corner, corner);
        m_p.save();
        // Intersecting keeps the grid's clip in force; replacing it would let a half-scrolled card
        // paint outside the grid.
        m_p.setClipPath(clip, Qt::IntersectClip);
        m_p.fillRect(area, pictureFill);
        spinner(area.center());
        m_p.restore();
        return;
    }
    // Fill, picture and rounded corners are made once per size, so a frame only copies them.
    const double deviceCorner = corner * m_layout.scale * m_dpr;
    const auto paint = [&source, deviceCorner](QPainter &p, const QRectF &rect) {
        QPainterPath clip;
        clip.addRoundedRect(rect, deviceCorner, deviceCorner);
        p.setClipPath(clip);
        p.fillRect(rect, pictureFill);
        const QRectF target = fitted(source.size(), rect);
        p.drawImage(
            target, source.scaled(target.size().toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    };
    drawCached(tpl.caseName(), area, paint, madeFor);
}

// Paints into a picture of the rectangle's device size on first use and copies it afterwards.
// paint works in device pixels from (0, 0). With madeFor the picture has that rectangle's size and
// is stretched to panelRect.
void TemplateGallery::Painter::drawCached(const QString &name, const QRectF &panelRect,
    const std::function<void(QPainter &, const QRectF &)> &paint, std::optional<QRectF> madeFor)
{
    const QRectF window = m_layout.windowRect(panelRect);
    const QSize device = (m_layout.windowRect(madeFor.value_or(panelRect)).size() * m_dpr).toSize();
    // With scale 1 and ratio 2 a 398 × 240 picture gets the suffix @796x480, so a new scale or
    // ratio makes new pictures.
    const QString key = name + QLatin1Char('@') + QString::number(device.width()) + QLatin1Char('x')
        + QString::number(device.height());
    const QImage image = cached(key, [&] {
        QImage made(device, QImage::Format_ARGB32_Premultiplied);
        made.fill(Qt::transparent);
        QPainter p(&made);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        paint(p, QRectF(QPointF(0, 0), QSizeF(device)));
        // The ratio is set only after painting ends; set earlier, it would enlarge what paint
        // already converts to device pixels.
        p.end();
        made.setDevicePixelRatio(m_dpr);
        return made;
    });
    m_p.save();
    m_p.setTransform(m_base);
    if (madeFor && *madeFor != panelRect)
        m_p.drawImage(window, image);
    else
        m_p.drawImage(alignedToDevice(window.topLeft(), m_dpr), image);
    m_p.restore();
}

QImage TemplateGallery::Painter::cached(const QString &key, const std::function<QImage()> &make) const
{
    QHash<QString, QImage> &cache = m_gallery.m_imageCache;
    const auto found = cache.constFind(key);
    if (found != cache.cend())
        return *found;
    // make may call cached again, as the chrome and whole cards do, and insert entries of its own,
    // so found is not used after it.
    const QImage made = make();
    cache.insert(key, made);
    return made;
}

void TemplateGallery::Painter::spinner(const QPointF &centre)
{
    QPen pen(white(0.6), 2.2);
    pen.setCapStyle(Qt::RoundCap);
    m_p.setPen(pen);
    m_p.setBrush(Qt::NoBrush);
    const QRectF ring(centre - QPointF(9, 9), QSizeF(18, 18));
    // Qt counts arcs in sixteenths of a degree, anticlockwise; the minus makes a growing angle
    // turn clockwise, and 270 × 16 leaves a quarter of the ring open.
    m_p.drawArc(ring, int(-m_gallery.m_spinAngle * 16), 270 * 16);
}

void TemplateGallery::Painter::shadow(const QRectF &rect, double corner, double radius, QPointF offset,
    double opacity, double fade, bool inside)
{
    const double toDevice = m_layout.scale * m_dpr;
    const QRectF window = m_layout.windowRect(rect.translated(offset));
    const QRect device(QPoint(int(std::round(window.left() * m_dpr)), int(std::round(window.top() * m_dpr))),
        (window.size() * m_dpr).toSize());
    const int blur = int(std::round(radius * toDevice));
    // The key leaves out the rectangle's size, which goes to draw. Corner 12, radius 14 and
    // opacity 0.45 at scale 1 and ratio 2 give 24/28/0.45.
    const QString key = QStringLiteral("%1/%2/%3").arg(corner * toDevice).arg(blur).arg(opacity);
    auto found = m_gallery.m_shadows.constFind(key);
    if (found == m_gallery.m_shadows.cend())
        found = m_gallery.m_shadows.insert(key, RoundedShadow(corner * toDevice, blur, opacity));
    m_p.save();
    m_p.setTransform(m_base);
    // The fade acts through the painter, not the key, so easing the focus makes no new shadow for
    // each step.
    m_p.setOpacity(fade);
    found->draw(m_p, device, inside);
    m_p.restore();
}
