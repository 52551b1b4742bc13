#include "canvas/templates/template_gallery.h"

#include "canvas/templates/rounded_shadow.h"
#include "canvas/templates/template_gallery_rules.h"
#include "canvas/templates/template_gallery_state.h"
#include "canvas/templates/template_previews.h"
#include "canvas/templates/template_search.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/reduce_motion.h"
#include "platform/screens.h"
#include "platform/symbol_images.h"
#include "ui/glass_surface.h"
#include "ui/hover_name.h"
#include "ui/key_sequence_text.h"
#include "ui/text_styles.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStyleHints>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <cmath>

namespace {

using Layout = TemplateGalleryLayout;
using Hit = TemplateGalleryHit;

const QSizeF wantedWindow(960, 720);
// A wheel notch scrolls this many points.
constexpr double lineStep = 40;
// How long browsing rests before the grid is painted whole again.
constexpr double restingDelay = 0.15;

QColor white(double opacity)
{
    QColor colour(Qt::white);
    colour.setAlphaF(opacity);
    return colour;
}

const QColor pictureFill = QColor::fromRgbF(0.11, 0.11, 0.11);
const QColor secondary = white(0.55);

// The labels the layout measures, at their fonts. Neither the labels nor the fonts change, so
// they are measured once rather than at every frame.
struct LabelWidths
{
    QStringList chips;
    QList<double> chipWidths;
    double use = 0;
    double back = 0;
};

const LabelWidths &labelWidths()
{
    static const LabelWidths widths = [] {
        LabelWidths measured;
        measured.chips = TemplateGalleryRules::chips();
        const QFontMetricsF chipMetrics(systemFont(12, QFont::DemiBold));
        for (const QString &chip : std::as_const(measured.chips))
            measured.chipWidths.append(chipMetrics.horizontalAdvance(chip));
        measured.use = QFontMetricsF(systemFont(14, QFont::DemiBold))
                           .horizontalAdvance(QStringLiteral("Use Template"));
        measured.back
            = QFontMetricsF(systemFont(13, QFont::Medium)).horizontalAdvance(QStringLiteral("All Templates"));
        return measured;
    }();
    return widths;
}

QRectF scaledAbout(const QRectF &rect, double factor)
{
    const QSizeF size = rect.size() * factor;
    return QRectF(rect.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

QRectF fitted(const QSizeF &picture, const QRectF &area)
{
    const QSizeF size = picture.scaled(area.size(), Qt::KeepAspectRatio);
    return QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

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

// A bare child widget over a painted control, there only for the control's hover label. It
// leaves every click, move and wheel to the gallery, which hit-tests and paints the control.
QWidget *hoverSpot(const QString &name, QWidget *gallery)
{
    auto *spot = new QWidget(gallery);
    HoverName::attach(spot, name);
    spot->hide();
    return spot;
}

void drawRounded(QPainter &p, const QRectF &rect, double corner, const QColor &fill)
{
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(rect, corner, corner);
}

// What the grid clips its cards to; the focused card's background reaches past its columns.
QRectF gridClip(const Layout &layout)
{
    return layout.grid.adjusted(-12, 0, 12, 0);
}

} // namespace

// One frame of the gallery: panel, page and cards, in panel points under the layout's transform.
class TemplateGallery::Painter
{
public:
    Painter(const TemplateGallery &gallery, QPainter &p, const Layout &layout)
        : m_gallery(gallery)
        , m_p(p)
        , m_layout(layout)
        , m_dpr(p.device()->devicePixelRatioF())
        , m_base(p.transform())
    {
    }

    // The dimmed backdrop with the panel and its shadow on it, composed once per window size.
    // Drawn with no world transform; the panel's transform is set afterwards.
    void chrome(const QSize &window)
    {
        const QSize device = (QSizeF(window) * m_dpr).toSize();
        const QString key = QStringLiteral("chrome@%1x%2").arg(device.width()).arg(device.height());
        const QImage image = cached(key, [&] {
            QImage made(device, QImage::Format_ARGB32_Premultiplied);
            made.setDevicePixelRatio(m_dpr);
            made.fill(QColor(0, 0, 0, 128));
            QPainter p(&made);
            p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            Painter(m_gallery, p, m_layout).panel();
            return made;
        });
        m_p.drawImage(QPointF(0, 0), image);
    }

    void panel()
    {
        shadow(m_layout.panel, 24, 30, QPointF(0, 10), 0.4);
        const double corner = 24 * m_layout.scale * m_dpr;
        drawCached(QStringLiteral("panel"), m_layout.panel, [corner](QPainter &p, const QRectF &rect) {
            const SurfaceColors colours = surfaceColors(true, true);
            p.setBrush(colours.fill);
            p.setPen(QPen(colours.hairline, 1));
            p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), corner, corner);
        });
        m_p.setTransform(m_layout.toWindow * m_base);
    }

    void closeButton()
    {
        m_p.setPen(Qt::NoPen);
        m_p.setBrush(white(0.08));
        m_p.drawEllipse(m_layout.closeButton);
        symbol(m_layout.closeButton, QStringLiteral("xmark"), 15, Qt::white);
    }

    void browse(const TemplateGalleryState &state, const QList<CanvasTemplate> &visible)
    {
        text(m_layout.title, QStringLiteral("Templates"), systemFont(22, QFont::Bold), Qt::white);
        text(m_layout.subtitle,
            QStringLiteral("Start from a ready-made canvas. Everything on it can be changed."),
            systemFont(13), secondary);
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
        text(m_layout.hint, QStringLiteral("Arrow keys to move, Return to open, Esc to close"),
            systemFont(11), secondary, Qt::AlignCenter);
    }

    void detail(CanvasTemplate tpl)
    {
        const QRectF back = m_layout.backButton;
        symbol(QRectF(back.left(), back.top(), 14, back.height()), QStringLiteral("chevron.left"), 17,
            Qt::white);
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

    // Filled rounded rectangles are rasterised once per size, corner and colour.
    void rounded(const QRectF &rect, double corner, const QColor &fill)
    {
        const double deviceCorner = corner * m_layout.scale * m_dpr;
        drawCached(QStringLiteral("rounded/%1/%2").arg(corner).arg(fill.name(QColor::HexArgb)), rect,
            [&](QPainter &p, const QRectF &device) { drawRounded(p, device, deviceCorner, fill); });
    }

    void capsule(const QRectF &rect, const QColor &fill) { rounded(rect, rect.height() / 2, fill); }

    // Symbols are shaped from their ligature and rasterised once per name, size, colour and box.
    void symbol(const QRectF &rect, const QString &name, double size, const QColor &colour)
    {
        const QString key = QStringLiteral("symbol/%1/%2/%3/%4x%5")
                                .arg(name, colour.name(QColor::HexArgb))
                                .arg(size)
                                .arg(rect.width())
                                .arg(rect.height());
        const double scale = m_layout.scale * m_dpr;
        drawCached(key, rect, [&](QPainter &p, const QRectF &) {
            p.scale(scale, scale);
            SymbolImages::draw(p, QRectF(QPointF(0, 0), rect.size()), name, size, colour);
        });
    }

    // Text is laid out and rasterised once per string, font, colour and box.
    void text(const QRectF &rect, const QString &string, const QFont &f, const QColor &colour,
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter)
    {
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

private:
    void grid(const TemplateGalleryState &state, const QList<CanvasTemplate> &visible)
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
        m_p.restore();
        if (m_layout.maxScroll() > 0) {
            const QRectF g = m_layout.grid;
            const double thumb = std::max(30.0, g.height() * g.height() / m_layout.contentHeight);
            const double y = g.top() + (g.height() - thumb) * (m_gallery.m_scroll / m_layout.maxScroll());
            capsule(QRectF(g.right() + 9, y, 5, thumb), white(0.28));
        }
    }

    // `focus` runs from 0 (plain) to 1 (focused) while the focused look eases in or out.
    void paintCard(CanvasTemplate tpl, const QRectF &card, double focus)
    {
        if (!copyComposedCard(tpl, card, focus))
            drawCard(tpl, card, focus);
    }

    // A card in either of its two looks, shadow and labels included, is composed once per size
    // and then copied as one picture: its shadow is no longer blended where the picture covers
    // it. Only where the card falls on whole device pixels, so that every part of it lands
    // where it would be drawn.
    bool copyComposedCard(CanvasTemplate tpl, const QRectF &card, double focus)
    {
        const TemplatePreviews *previews = m_gallery.m_previews;
        if ((focus != 0 && focus != 1) || !previews || !previews->images().contains(tpl))
            return false;
        const QRectF window = m_layout.windowRect(card);
        // The focused shadow reaches twice its 14-point blur beyond the picture, 6 points lower.
        const double reach = (2 * 14 + 6 + 1) * m_layout.scale;
        const QPointF device = (window.topLeft() - QPointF(reach, reach)) * m_dpr;
        const QPointF whole(std::round(device.x()), std::round(device.y()));
        if (std::abs(device.x() - whole.x()) > 1e-6 || std::abs(device.y() - whole.y()) > 1e-6)
            return false;
        const QPointF origin = whole / m_dpr;
        const QSize size = ((window.size() + QSizeF(2 * reach, 2 * reach)) * m_dpr).toSize();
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
            moved.toWindow = m_layout.toWindow * QTransform::fromTranslate(-origin.x(), -origin.y());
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

    void drawCard(CanvasTemplate tpl, const QRectF &card, double focus)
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
        if (focus > 0)
            shadow(area, 12, 14, QPointF(0, 6), 0.45, focus, false);
        m_p.setTransform(m_layout.toWindow * m_base);
        pictureArea(tpl, area, 12, focus < 0.5 ? built : raised);

        const double rowTop = built.bottom() + 8;
        symbol(QRectF(card.left() + 8, rowTop, 14, 18), tpl.symbol(), 13, secondary);
        text(QRectF(card.left() + 8 + 14 + 6, rowTop, card.width() - 36, 18), tpl.rawValue(),
            systemFont(13, QFont::DemiBold), Qt::white);
        text(QRectF(card.left() + 8, rowTop + 18 + 8, card.width() - 16, 15), tpl.tagline(), systemFont(12),
            secondary);
    }

    void pictureArea(
        CanvasTemplate tpl, const QRectF &area, double corner, std::optional<QRectF> madeFor = {})
    {
        const TemplatePreviews *previews = m_gallery.m_previews;
        const QImage source = previews ? previews->images().value(tpl) : QImage();
        if (source.isNull()) {
            QPainterPath clip;
            clip.addRoundedRect(area, corner, corner);
            m_p.save();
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
            p.drawImage(target,
                source.scaled(target.size().toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        };
        drawCached(tpl.caseName(), area, paint, madeFor);
    }

    // Draws an image of the panel rectangle's device size, made by `paint` on first use; one
    // made for `madeFor` instead is scaled into the rectangle.
    void drawCached(const QString &name, const QRectF &panelRect,
        const std::function<void(QPainter &, const QRectF &)> &paint, std::optional<QRectF> madeFor = {})
    {
        const QRectF window = m_layout.windowRect(panelRect);
        const QSize device = (m_layout.windowRect(madeFor.value_or(panelRect)).size() * m_dpr).toSize();
        const QString key = name + QLatin1Char('@') + QString::number(device.width()) + QLatin1Char('x')
            + QString::number(device.height());
        const QImage image = cached(key, [&] {
            QImage made(device, QImage::Format_ARGB32_Premultiplied);
            made.fill(Qt::transparent);
            QPainter p(&made);
            p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
            paint(p, QRectF(QPointF(0, 0), QSizeF(device)));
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

    // The picture kept under `key`, made on first use. It goes into the cache only once made:
    // making it draws other cached pictures, and each of those inserts into the same cache.
    QImage cached(const QString &key, const std::function<QImage()> &make) const
    {
        QHash<QString, QImage> &cache = m_gallery.m_imageCache;
        const auto found = cache.constFind(key);
        if (found != cache.cend())
            return *found;
        const QImage made = make();
        cache.insert(key, made);
        return made;
    }

    void spinner(const QPointF &centre)
    {
        QPen pen(white(0.6), 2.2);
        pen.setCapStyle(Qt::RoundCap);
        m_p.setPen(pen);
        m_p.setBrush(Qt::NoBrush);
        const QRectF ring(centre - QPointF(9, 9), QSizeF(18, 18));
        m_p.drawArc(ring, int(-m_gallery.m_spinAngle * 16), 270 * 16);
    }

    // The blurred shadow of a rounded rectangle given in panel points, drawn in device pixels
    // from a small picture kept per look. `fade` dims it while a look changes; `inside` false
    // leaves out the middle that what casts the shadow covers.
    void shadow(const QRectF &rect, double corner, double radius, QPointF offset, double opacity,
        double fade = 1, bool inside = true)
    {
        const double toDevice = m_layout.scale * m_dpr;
        const QRectF window = m_layout.windowRect(rect.translated(offset));
        const QRect device(
            QPoint(int(std::round(window.left() * m_dpr)), int(std::round(window.top() * m_dpr))),
            (window.size() * m_dpr).toSize());
        const int blur = int(std::round(radius * toDevice));
        const QString key = QStringLiteral("%1/%2/%3").arg(corner * toDevice).arg(blur).arg(opacity);
        auto found = m_gallery.m_shadows.constFind(key);
        if (found == m_gallery.m_shadows.cend())
            found = m_gallery.m_shadows.insert(key, RoundedShadow(corner * toDevice, blur, opacity));
        m_p.save();
        m_p.setTransform(m_base);
        m_p.setOpacity(fade);
        found->draw(m_p, device, inside);
        m_p.restore();
    }

    const TemplateGallery &m_gallery;
    QPainter &m_p;
    const Layout &m_layout;
    double m_dpr;
    // Gallery coordinates on the painter's device, under which the layout's transform applies.
    QTransform m_base;
};

// One control of the gallery for assistive technology, named as a person reads it: a card by
// its title and tagline, with the named action "Use Template" beside its default action.
class TemplateGallery::ElementAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    ElementAccessible(TemplateGallery *gallery, TemplateGalleryHit element)
        : m_gallery(gallery)
        , m_element(element)
    {
    }

    static QString useAction() { return QStringLiteral("Use Template"); }

    bool isValid() const override { return m_gallery && m_gallery->accessibleElements().contains(m_element); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_gallery ? m_gallery->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_gallery); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name || !isValid())
            return {};
        switch (m_element.part) {
        case Hit::Card: {
            const CanvasTemplate tpl = m_gallery->m_state.visibleTemplates().at(m_element.index);
            return tpl.rawValue() + QStringLiteral(". ") + tpl.tagline();
        }
        case Hit::Chip:
            return TemplateGalleryRules::chips().value(m_element.index);
        case Hit::Close:
            return QStringLiteral("Close");
        case Hit::Back:
            return QStringLiteral("All Templates");
        case Hit::Use:
            return QStringLiteral("Use Template");
        case Hit::ClearSearch:
            return QStringLiteral("Clear search");
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect local = m_gallery->elementRect(m_element).toAlignedRect();
        return QRect(m_gallery->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::Role role() const override { return QAccessible::Button; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.focusable = m_element.part == Hit::Card;
        state.focused = state.focusable && m_gallery && m_gallery->m_state.templateFocus() == m_element.index;
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override
    {
        return m_element.part == Hit::Card ? QStringList {pressAction(), useAction()}
                                           : QStringList {pressAction()};
    }
    void doAction(const QString &name) override
    {
        if (!isValid())
            return;
        if (name == pressAction())
            m_gallery->activate(m_element, false);
        else if (name == useAction() && m_element.part == Hit::Card)
            m_gallery->use(m_gallery->m_state.visibleTemplates().at(m_element.index));
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QPointer<TemplateGallery> m_gallery;
    TemplateGalleryHit m_element;
};

namespace {

// The gallery's own element: its search field first, then its painted controls. The hover spots
// are left out: the painted controls speak for themselves.
class GalleryAccessible : public QAccessibleWidget
{
public:
    explicit GalleryAccessible(TemplateGallery *gallery)
        : QAccessibleWidget(gallery, QAccessible::Dialog, QStringLiteral("Templates"))
    {
    }

    int childCount() const override { return 1 + int(gallery()->accessibleElements().size()); }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(gallery()->searchField())
                          : gallery()->accessibleElement(index - 1);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (child && child->object() == gallery()->searchField())
            return 0;
        const int elements = int(gallery()->accessibleElements().size());
        for (int i = 0; i < elements; ++i) {
            if (gallery()->accessibleElement(i) == child)
                return 1 + i;
        }
        return -1;
    }

private:
    TemplateGallery *gallery() const { return static_cast<TemplateGallery *>(widget()); }
};

QAccessibleInterface *galleryAccessible(const QString &, QObject *object)
{
    auto *gallery = qobject_cast<TemplateGallery *>(object);
    return gallery ? new GalleryAccessible(gallery) : nullptr;
}

} // namespace

QList<TemplateGalleryHit> TemplateGallery::accessibleElements() const
{
    if (!m_onScreen)
        return {};
    if (m_state.templateInspecting())
        return {{Hit::Back}, {Hit::Close}, {Hit::Use}};
    QList<Hit> elements {{Hit::Close}};
    for (int i = 0; i < TemplateGalleryRules::chips().size(); ++i)
        elements.append(Hit {Hit::Chip, i});
    if (!m_state.templateQuery().isEmpty())
        elements.append(Hit {Hit::ClearSearch});
    for (int i = 0; i < m_state.visibleTemplates().size(); ++i)
        elements.append(Hit {Hit::Card, i});
    return elements;
}

QAccessibleInterface *TemplateGallery::accessibleElement(int index) const
{
    const QList<Hit> elements = accessibleElements();
    if (index < 0 || index >= elements.size())
        return nullptr;
    const Hit element = elements.at(index);
    const QString key = QStringLiteral("%1/%2").arg(int(element.part)).arg(element.index);
    auto found = m_elementIDs.constFind(key);
    if (found == m_elementIDs.cend())
        found = m_elementIDs.insert(key,
            QAccessible::registerAccessibleInterface(
                new ElementAccessible(const_cast<TemplateGallery *>(this), element)));
    return QAccessible::accessibleInterface(*found);
}

QRectF TemplateGallery::elementRect(const TemplateGalleryHit &element) const
{
    const TemplateGalleryLayout layout = currentLayout();
    switch (element.part) {
    case Hit::Card:
        return layout.windowRect(layout.cards.value(element.index));
    case Hit::Chip:
        return layout.windowRect(layout.chips.value(element.index));
    case Hit::Close:
        return layout.windowRect(layout.closeButton);
    case Hit::Back:
        return layout.windowRect(layout.backButton);
    case Hit::Use:
        return layout.windowRect(layout.useButton);
    case Hit::ClearSearch:
        return layout.windowRect(layout.clearButton);
    default:
        return {};
    }
}

// Covers the grid while the gallery browses. For a browse step over a kept picture of what lies
// beneath, it is opaque to Qt, which then paints it alone: the board under the grid is not
// painted again for a step. Once painted it is see-through again, so that a change beneath is
// painted with the gallery over it, as though the area were not there.
class TemplateGallery::GridArea : public QWidget
{
public:
    explicit GridArea(TemplateGallery *gallery)
        : QWidget(gallery)
        , m_gallery(gallery)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // See-through, it shows what the gallery painted beneath it.
        if (!testAttribute(Qt::WA_OpaquePaintEvent))
            return;
        QPainter p(this);
        p.translate(-pos());
        m_gallery->paintFrame(p, event->region().translated(pos()), true);
        m_gallery->setGridOpaque(false);
    }

private:
    TemplateGallery *m_gallery;
};

TemplateGallery::TemplateGallery(TemplateGalleryState &state, TemplatePreviews &previews, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_previews(&previews)
    , m_field(new QLineEdit(this))
    , m_closeSpot(hoverSpot(withKeys(QStringLiteral("Close"), QKeyCombination(Qt::Key_Escape)), this))
    , m_clearSpot(hoverSpot(QStringLiteral("Clear search"), this))
    , m_gridArea(new GridArea(this))
    , m_scrollAnimation(new QVariantAnimation(this))
    , m_focusAnimation(new QVariantAnimation(this))
    , m_spinner(new QVariantAnimation(this))
{
    static const bool factoryInstalled = (QAccessible::installFactory(galleryAccessible), true);
    Q_UNUSED(factoryInstalled);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    hide();

    m_field->setFrame(false);
    m_field->setPlaceholderText(QStringLiteral("Search"));
    m_field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = m_field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::PlaceholderText, secondary);
    palette.setColor(QPalette::Highlight, white(0.3));
    m_field->setPalette(palette);
    connect(m_field, &QLineEdit::textEdited, this,
        [this](const QString &text) { m_state.setTemplateQuery(text); });

    m_focusAnimation->setStartValue(0.0);
    m_focusAnimation->setEndValue(1.0);
    m_focusAnimation->setDuration(150);
    m_focusAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_focusAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_focusProgress = value.toDouble();
        update();
    });
    m_scrollAnimation->setDuration(200);
    m_scrollAnimation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_scrollAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_scroll = value.toDouble();
        updateBrowsing();
    });
    m_spinner->setStartValue(0.0);
    m_spinner->setEndValue(360.0);
    m_spinner->setDuration(900);
    m_spinner->setLoopCount(-1);
    connect(m_spinner, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_spinAngle = value.toDouble();
        update();
    });
    connect(&previews, &TemplatePreviews::changed, this, [this] { refresh(); });
}

TemplateGallery::~TemplateGallery()
{
    cancelPendingClick();
    if (m_restingFrame)
        m_restingFrame->cancel();
    for (const QAccessible::Id id : std::as_const(m_elementIDs))
        QAccessible::deleteAccessibleInterface(id);
}

void TemplateGallery::showOver(QWidget *host)
{
    if (m_host)
        m_host->removeEventFilter(this);
    m_host = host;
    setParent(host);
    host->installEventFilter(this);
    setGeometry(host->rect());
    refresh();
}

TemplateGalleryLayout TemplateGallery::layoutFor(const QList<CanvasTemplate> &visible) const
{
    TemplateGalleryLayout::Input input;
    const std::optional<CanvasTemplate> inspecting = m_state.templateInspecting();
    const QString query = m_state.templateQuery();
    input.detail = inspecting.has_value();
    input.cardCount = int(visible.size());
    input.hasQuery = !query.isEmpty();
    input.noMatchNote = !input.detail && TemplateGalleryRules::showsNoMatchNote(query);
    const LabelWidths &widths = labelWidths();
    input.chips = widths.chips;
    input.chipTextWidths = widths.chipWidths;
    input.useTextWidth = widths.use;
    input.backTextWidth = widths.back;
    input.scroll = m_scroll;
    return layoutTemplateGallery(size(), input);
}

double TemplateGallery::focusAmount(int index, int focus) const
{
    if (index == focus)
        return m_focusProgress;
    return index == m_previousFocus ? 1 - m_focusProgress : 0;
}

TemplateGalleryLayout TemplateGallery::currentLayout() const
{
    return layoutFor(m_state.visibleTemplates());
}

QRect TemplateGallery::browsingArea() const
{
    if (m_state.templateInspecting())
        return rect();
    // The scroll bar lies two points beyond the grid's clip; a pixel more for soft edges.
    const TemplateGalleryLayout layout = currentLayout();
    return layout.windowRect(gridClip(layout).adjusted(0, 0, 2, 0)).toAlignedRect().adjusted(-1, -1, 1, 1)
        & rect();
}

void TemplateGallery::refresh()
{
    const bool showing = m_state.showingTemplates();
    if (!showing) {
        if (m_onScreen) {
            m_onScreen = false;
            cancelPendingClick();
            m_spinner->stop();
            hide();
            Q_EMIT closed();
        }
        return;
    }
    if (!m_onScreen)
        comeOnScreen();

    if (m_field->text() != m_state.templateQuery())
        m_field->setText(m_state.templateQuery());
    const TemplateGalleryLayout layout = currentLayout();
    const double clamped = std::clamp(m_scroll, 0.0, layout.maxScroll());
    if (clamped != m_scroll)
        setScroll(clamped, false);
    const int focus = m_state.templateFocus();
    if (focus != m_lastFocus) {
        const bool animated = m_lastFocus >= 0 && !ReduceMotion::isOn();
        m_previousFocus = std::exchange(m_lastFocus, focus);
        m_focusAnimation->stop();
        m_focusProgress = 1;
        if (animated)
            m_focusAnimation->start();
        if (m_state.templateFocusFromKeys() && focus >= 0 && focus < layout.cards.size()) {
            m_state.setTemplateFocusFromKeys(false);
            setScroll(layout.scrollShowing(focus), !ReduceMotion::isOn());
        }
    }
    const bool waiting = m_previews && m_previews->images().size() < CanvasTemplate::allCases().size();
    if (waiting && !ReduceMotion::isOn() && m_spinner->state() != QAbstractAnimation::Running)
        m_spinner->start();
    else if (!waiting)
        m_spinner->stop();
    placeControls();
    update();
}

void TemplateGallery::comeOnScreen()
{
    m_onScreen = true;
    m_lastFocus = -1;
    m_scroll = 0;
    if (growWindow)
        growWindow(wantedWindow);
    if (m_previews)
        m_previews->start();
    warmTemplateEmbedding();
    m_state.setTemplateQuery(QString());
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    show();
    raise();
    const QPointer<TemplateGallery> self(this);
    platform().mainQueue->async([self] {
        if (self && self->m_onScreen)
            self->m_field->setFocus();
    });
}

void TemplateGallery::placeControls()
{
    const TemplateGalleryLayout layout = currentLayout();
    const auto place = [&layout](QWidget *widget, const QRectF &panelRect) {
        widget->setGeometry(layout.windowRect(panelRect).toAlignedRect());
        widget->setVisible(!panelRect.isEmpty());
    };
    place(m_closeSpot, layout.closeButton);
    const bool browsing = !m_state.templateInspecting();
    place(m_clearSpot, browsing ? layout.clearButton : QRectF());
    const QRect gridArea = browsing ? browsingArea() : QRect();
    if (gridArea != m_gridArea->geometry()) {
        // What was kept lay under the grid's old place.
        forgetBeneath();
        m_gridArea->setGeometry(gridArea);
    }
    m_gridArea->setVisible(browsing);
    if (!browsing) {
        if (m_field->hasFocus())
            setFocus();
        m_field->hide();
        return;
    }
    m_field->setFont(systemFont(13 * layout.scale));
    m_field->setGeometry(layout.windowRect(layout.searchText).toAlignedRect());
    if (!m_field->isVisible()) {
        m_field->show();
        m_field->setFocus();
    }
}

void TemplateGallery::setScroll(double scroll, bool animated)
{
    m_scrollAnimation->stop();
    if (animated && scroll != m_scroll) {
        m_scrollAnimation->setStartValue(m_scroll);
        m_scrollAnimation->setEndValue(scroll);
        m_scrollAnimation->start();
        return;
    }
    m_scroll = scroll;
    updateBrowsing();
}

void TemplateGallery::updateBrowsing()
{
    if (m_gridArea->isHidden()) {
        update(browsingArea());
        return;
    }
    setGridOpaque(m_underGrid.isKept());
    m_gridArea->update();
}

void TemplateGallery::setGridOpaque(bool opaque)
{
    m_gridArea->setAttribute(Qt::WA_OpaquePaintEvent, opaque);
}

void TemplateGallery::forgetBeneath()
{
    m_underGrid.clear();
    setGridOpaque(false);
}

void TemplateGallery::paintWholeGridOnceResting()
{
    if (m_restingFrame)
        m_restingFrame->cancel();
    const QPointer<TemplateGallery> self(this);
    m_restingFrame = platform().mainQueue->asyncAfter(restingDelay, [self] {
        if (self)
            self->update(self->browsingArea());
    });
}

void TemplateGallery::cancelPendingClick()
{
    if (m_pendingClick)
        m_pendingClick->cancel();
    m_pendingClick.reset();
}

void TemplateGallery::use(CanvasTemplate tpl)
{
    cancelPendingClick();
    Q_EMIT useRequested(tpl);
}

void TemplateGallery::closeGallery()
{
    TemplateGalleryRules::close(m_state);
}

bool TemplateGallery::event(QEvent *event)
{
    if (event->type() == QEvent::Leave)
        m_hoverCard = -1;
    return QWidget::event(event);
}

bool TemplateGallery::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize)
        setGeometry(m_host->rect());
    return QWidget::eventFilter(watched, event);
}

void TemplateGallery::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_imageCache.clear();
    m_shadows.clear();
    forgetBeneath();
    placeControls();
}

void TemplateGallery::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    paintFrame(p, event->region(), false);
}

void TemplateGallery::paintFrame(QPainter &p, const QRegion &region, bool step)
{
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const QList<CanvasTemplate> visible = m_state.visibleTemplates();
    const TemplateGalleryLayout layout = layoutFor(visible);
    Painter painter(*this, p, layout);
    const std::optional<CanvasTemplate> inspecting = m_state.templateInspecting();
    // A step paints the grid alone, Qt having painted nothing beneath it: over the copy of what
    // lay there when all of the grid was last painted over a board painted anew. Every other
    // frame paints over what Qt just painted beneath, which may have changed.
    const QRect grid = browsingArea();
    if (step && m_underGrid.put(p, grid)) {
        paintWholeGridOnceResting();
    } else {
        painter.chrome(size());
        if (inspecting)
            forgetBeneath();
        else if (step)
            // Not the device the copy was taken from: painted again over what lies beneath.
            update(grid);
        else
            m_underGrid.keep(p, grid, region);
    }
    p.setTransform(layout.toWindow, true);
    if (inspecting)
        painter.detail(*inspecting);
    else
        painter.browse(m_state, visible);
}

void TemplateGallery::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void TemplateGallery::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    if (std::exchange(m_afterDoubleClick, false))
        return;
    const bool detail = m_state.templateInspecting().has_value();
    activate(hitTemplateGallery(currentLayout(), detail, event->position()), true);
}

void TemplateGallery::activate(const TemplateGalleryHit &hit, bool fromClick)
{
    switch (hit.part) {
    case Hit::Backdrop:
    case Hit::Close:
        closeGallery();
        break;
    case Hit::Back:
        TemplateGalleryRules::back(m_state);
        break;
    case Hit::Use:
        if (const std::optional<CanvasTemplate> inspecting = m_state.templateInspecting())
            use(*inspecting);
        break;
    case Hit::Chip:
        TemplateGalleryRules::chooseChip(m_state, TemplateGalleryRules::chips().value(hit.index));
        break;
    case Hit::ClearSearch:
        m_state.setTemplateQuery(QString());
        break;
    case Hit::Card: {
        cancelPendingClick();
        if (!fromClick) {
            TemplateGalleryRules::inspect(m_state, hit.index);
            break;
        }
        // A single click waits to see whether it becomes a double click.
        const CanvasTemplate tpl = m_state.visibleTemplates().at(hit.index);
        const QPointer<TemplateGallery> self(this);
        m_pendingClick = platform().mainQueue->asyncAfter(
            QGuiApplication::styleHints()->mouseDoubleClickInterval() / 1000.0, [self, tpl] {
                if (!self)
                    return;
                self->m_pendingClick.reset();
                TemplateGalleryRules::inspect(
                    self->m_state, int(self->m_state.visibleTemplates().indexOf(tpl)));
            });
        break;
    }
    case Hit::Search:
        m_field->setFocus();
        break;
    case Hit::Panel:
        break;
    }
}

void TemplateGallery::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const bool detail = m_state.templateInspecting().has_value();
    const Hit hit = hitTemplateGallery(currentLayout(), detail, event->position());
    if (hit.part != Hit::Card) {
        // The second click of any other control is just a click.
        mouseReleaseEvent(event);
        return;
    }
    m_afterDoubleClick = true;
    use(m_state.visibleTemplates().at(hit.index));
}

void TemplateGallery::mouseMoveEvent(QMouseEvent *event)
{
    const bool detail = m_state.templateInspecting().has_value();
    const Hit hit = hitTemplateGallery(currentLayout(), detail, event->position());
    const bool clickable = hit.part != Hit::Panel && hit.part != Hit::Search && hit.part != Hit::Backdrop;
    setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
    const int card = hit.part == Hit::Card ? hit.index : -1;
    if (card == m_hoverCard)
        return;
    m_hoverCard = card;
    if (card >= 0)
        TemplateGalleryRules::hover(m_state, card, platform().clock->now());
}

void TemplateGallery::wheelEvent(QWheelEvent *event)
{
    event->accept();
    if (m_state.templateInspecting())
        return;
    const TemplateGalleryLayout layout = currentLayout();
    const double delta = !event->pixelDelta().isNull()
        ? event->pixelDelta().y()
        : event->angleDelta().y() / 120.0 * lineStep * layout.scale;
    setScroll(std::clamp(m_scroll - delta / layout.scale, 0.0, layout.maxScroll()), false);
}

void growCanvasWindow(QWidget *window, const QSizeF &minimum)
{
    const Screens *screens = platform().screens;
    if (!window || !screens)
        return;
    const QList<ScreenInfo> all = screens->screens();
    const QRectF frame = screens->fromNative(window->frameGeometry());
    auto holding = std::find_if(
        all.begin(), all.end(), [&](const ScreenInfo &s) { return s.frame.contains(frame.center()); });
    if (holding == all.end()) {
        const int main = screens->mainScreenIndex();
        if (main < 0 || main >= all.size())
            return;
        holding = all.begin() + main;
    }
    const std::optional<QRectF> grown
        = TemplateGalleryRules::grownWindowFrame(frame, window->size(), holding->visibleFrame, minimum);
    if (!grown)
        return;
    // The window's geometry leaves out what the window manager draws around it.
    const QMargins decoration(window->geometry().left() - window->frameGeometry().left(),
        window->geometry().top() - window->frameGeometry().top(),
        window->frameGeometry().right() - window->geometry().right(),
        window->frameGeometry().bottom() - window->geometry().bottom());
    window->setGeometry(screens->toNative(*grown).toRect().marginsRemoved(decoration));
}
