#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>

class QPainter;

// Most of a card's rendering is opaque: copying those pixels gives what blending them would, at
// a fraction of the cost. Only the edges and the shadow around them blend.

// An opaque rectangle of the image (premultiplied ARGB) about its middle, walked out from the
// middle pixel; empty when that pixel is not opaque.
QRect opaqueMiddle(const QImage &image);

// Draws `image` with its top-left at `at` exactly as QPainter::drawImage(at, image) would, with
// the `opaque` part (image pixels, from opaqueMiddle) copied instead of blended.
void drawWithOpaqueMiddle(QPainter &painter, QPointF at, const QImage &image, const QRect &opaque);
