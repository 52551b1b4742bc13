/*
 * Paints translucent key caps and, from a widget around them, the shadows they cast. A tile draws
 * just its own card; the surrounding widget looks up the tiles inside it at paint time, so nothing
 * has to be registered. As Qt paints a parent before its children, the shadows end up beneath the
 * caps.
 */
#include "settings/key_tile.h"

#include "settings/onboarding_colors.h"
#include "ui/surface_shape.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr double shadowRadius = 22;
constexpr double shadowOffset = 12;
constexpr int shadowLayers = 12;

bool lightLook(const QPalette &palette)
{
    // Lightness runs from 0 to 255, so this splits the range in half.
    return palette.color(QPalette::Window).lightness() >= 128;
}
} // namespace

KeyTile::KeyTile(bool accent, QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_accent(accent)
{
    setFixedSize(side, side);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout makes the tile the parent, and so the owner, of the content; the alignment keeps
    // it at its own size instead of stretching it.
    layout->addWidget(content, 0, Qt::AlignCenter);
}

void KeyTile::paintEvent(QPaintEvent *)
{
    using namespace OnboardingColors;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette &colors = palette();
    // A plain cap in the light look is paper white, as light as the page around it.
    const QColor plain = lightLook(colors) ? QColor::fromRgbF(1, 1, 1, 0.9f) : primary(colors, 0.07);
    // The qualified name is needed: inside the class, plain accent means the member function.
    paintCard(painter, rect(), radius, m_accent ? OnboardingColors::accent(colors, 0.18) : plain,
        m_accent ? OnboardingColors::accent(colors, 0.45) : primary(colors, 0.14));
}

KeyTileShadows::KeyTileShadows(QWidget *parent)
    : QWidget(parent)
{
}

void KeyTileShadows::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The caps are see-through: a shadow under one would darken it into a heavy block.
    QPainterPath outside;
    outside.addRect(rect());
    // The search is recursive, so tiles nested in other widgets are found too. All caps are cut
    // out before any shadow is drawn, which also keeps one tile's shadow off its neighbour.
    const QList<KeyTile *> tiles = findChildren<KeyTile *>();
    for (const KeyTile *tile : tiles) {
        if (tile->isVisibleTo(this))
            outside -= continuousRoundedRect(
                QRectF(tile->mapTo(this, QPoint(0, 0)), tile->size()), KeyTile::radius);
    }
    painter.setClipPath(outside);
    for (const KeyTile *tile : tiles) {
        if (!tile->isVisibleTo(this))
            continue;
        const QColor color = tile->accent() ? OnboardingColors::accent(tile->palette(), 0.28)
            : lightLook(tile->palette())    ? QColor::fromRgbF(0, 0, 0, 0.07f)
                                            : QColor::fromRgbF(0, 0, 0, 0.25f);
        const QRectF cap = QRectF(tile->mapTo(this, QPoint(0, 0)), tile->size()).translated(0, shadowOffset);
        // Layers that grow and fade stand in for a blur of the shape.
        for (int layer = shadowLayers; layer >= 1; --layer) {
            // The outermost layer grows the cap by 11 on each side, the innermost by about 0.9.
            // With the offset of 12, a shadow reaches 23 below its tile, and is cut off if this
            // widget ends sooner.
            const double spread = shadowRadius * layer / shadowLayers;
            QColor layerColor = color;
            // Layer 12 gets about 0.011 of the colour's alpha and layer 1 about 0.133, so the
            // overlap is darkest near the cap.
            layerColor.setAlphaF(
                color.alphaF() * 1.6 / shadowLayers * (1.0 - double(layer - 1) / shadowLayers));
            painter.setBrush(layerColor);
            painter.drawPath(
                continuousRoundedRect(cap.adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2),
                    KeyTile::radius + spread / 2));
        }
    }
}
