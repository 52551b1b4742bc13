#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QStringList>
#include <QTransform>

// Where everything of the gallery lies. The panel is laid out at 900 × 640 points and scaled
// about its centre to fit the window below a 52-point band; `toWindow` maps panel points to
// window points. Card rectangles are in panel points with the grid's scroll applied.
struct TemplateGalleryLayout
{
    static constexpr QSizeF panelSize {900, 640};
    static constexpr double margin = 26;
    static constexpr double topBand = 52;
    static constexpr double minimumScale = 0.4;
    static constexpr double pictureHeight = 240;
    static constexpr double cardHeight = 8 + pictureHeight + 8 + 18 + 8 + 15 + 8;
    static constexpr double rowSpacing = 22;
    static constexpr double columnSpacing = 20;

    struct Input
    {
        bool detail = false;
        int cardCount = 0;
        bool noMatchNote = false;
        bool hasQuery = false;
        // Chip names with their label widths at the chip font.
        QStringList chips;
        QList<double> chipTextWidths;
        // Width of the "Use Template" label at its font.
        double useTextWidth = 90;
        double backTextWidth = 90;
        double scroll = 0;
    };

    double scale = 1;
    double scroll = 0;
    QTransform toWindow;
    QRectF panel {QPointF(0, 0), panelSize};

    QRectF closeButton;
    // Browse page.
    QRectF title;
    QRectF subtitle;
    QList<QRectF> chips;
    QRectF searchField;
    QRectF searchIcon;
    QRectF searchText;
    QRectF clearButton;
    QRectF grid;
    QRectF note;
    QList<QRectF> cards;
    double contentHeight = 0;
    QRectF hint;
    // Detail page.
    QRectF backButton;
    QRectF picture;
    QRectF detailTitle;
    QRectF detailTagline;
    QRectF detailSummary;
    QRectF useButton;

    // The largest scroll of the grid.
    double maxScroll() const;
    // The scroll that brings the card at `index` wholly into the grid, moving as little as
    // possible.
    double scrollShowing(int index) const;
    QRectF windowRect(const QRectF &panelRect) const { return toWindow.mapRect(panelRect); }
};

// The panel's scale for a window: max(0.4, min((W − 32) / 900, 1, (H − 72) / 640)).
double templateGalleryScale(const QSizeF &window);
TemplateGalleryLayout layoutTemplateGallery(const QSizeF &window, const TemplateGalleryLayout::Input &input);

// What lies under a window point, in the order of the layers.
struct TemplateGalleryHit
{
    enum Part { Backdrop, Panel, Close, Back, Chip, Search, ClearSearch, Card, Use };
    Part part = Backdrop;
    int index = -1;

    bool operator==(const TemplateGalleryHit &) const = default;
};
TemplateGalleryHit hitTemplateGallery(const TemplateGalleryLayout &layout, bool detail, QPointF windowPoint);
