#pragma once

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QStringList>
#include <optional>

class CanvasStore;
class QColor;
class QPainter;
struct CanvasItem;

// A link item's card: the page's preview picture when the store has one, the page title on at
// most two lines and the host under a small link symbol. The board, the selection outline and
// the renderer all use this one layout, so a card looks the same on screen and in an export.
// Titles and hosts come from the web and are only ever drawn as plain text.
struct LinkCardLayout
{
    QRectF card; // the item's rectangle; without a preview the caption stands in its middle
    QRectF preview; // empty without a preview
    double radius = 12;
    QFont titleFont;
    QStringList titleLines; // at most two, the second elided
    QRectF title;
    QFont hostFont;
    QRectF symbol;
    QRectF host;
    QString hostText;

    // The item's host without a leading "www.", else its address as written.
    static QString displayHost(const std::optional<QString> &url);
    // The preview picture the store gives for the item, or none.
    static std::optional<QImage> picture(const CanvasItem &item, const CanvasStore *store);
    // `shown`: the item's rectangle at `zoom` (any origin); every length scales with the zoom.
    static LinkCardLayout make(const CanvasItem &item, const QRectF &shown, double zoom, bool hasPreview);

    // Draws the card in the painter's units (those of `shown`).
    void paint(QPainter &painter, const QImage *picture, const QColor &fill, const QColor &primary,
        const QColor &secondary) const;
};
