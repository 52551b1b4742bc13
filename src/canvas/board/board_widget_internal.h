// What the board widget's own files share: a rendering's reach and the pieces of the wrapped kept board.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <utility>

// How far beyond its item's rectangle a rendering may draw (its shadow), in board points.
constexpr double renderingReach = 40;

// A picture of the board kept wrapped around: the board's device pixel p lies at p + origin,
// modulo the picture's size. A pan moves the origin, never the pixels. The board's rectangles
// that lie unbroken in the picture, and how far each is moved there.
QList<std::pair<QRect, QPoint>> wrappedPieces(QPoint origin, QSize size);
