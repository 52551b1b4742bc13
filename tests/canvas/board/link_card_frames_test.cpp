/*
 * Draws link cards twice, on the live board and through the store's renderer, and finds each
 * card's edges by walking outward from a point on its plain fill. Both results are held to the one
 * rectangle that LinkCardLayout gives, so a card placed differently in the export than on screen
 * fails. The later tests work on the board alone: one drags a selected card's bottom handle and
 * compares pixels, selection box and hits with the new rectangle, the other recolours the palette
 * and looks for that colour on selections. Each change is followed by settle() before pixels are
 * read.
 */
#include "board_test_support.h"

#include "canvas/model/link_card_layout.h"
#include "platform/undo_manager.h"

#include <QDir>
#include <QPainter>

using namespace BoardTest;

namespace {

// The card's edges in a picture: the run of pixels that are the card's fill or its preview's red
// along `column` through `inside`, and along `row` through it.
QRectF cardEdges(const QImage &image, QPoint inside, int column, int row, const QColor &fill)
{
    // Leaving the image counts as leaving the card, which ends the walks below at the border at
    // the latest. Four levels of slack per channel absorb small shade differences within the fill,
    // and the red test lets a vertical walk pass from the caption into the preview.
    const auto onCard = [&](int x, int y) {
        if (!image.rect().contains(x, y))
            return false;
        const QColor c = image.pixelColor(x, y);
        const bool red = c.red() > 200 && c.green() < 60 && c.blue() < 60;
        return red
            || (std::abs(c.red() - fill.red()) <= 4 && std::abs(c.green() - fill.green()) <= 4
                && std::abs(c.blue() - fill.blue()) <= 4);
    };
    // The starting pixel is taken to be on the card without a check, so the result is at least one
    // pixel in size. The run is inclusive and hence gets the + 1: columns 60 to 359 give a width
    // of 300, and the QRectF's right() is then 360, comparable with a layout rectangle.
    int top = inside.y();
    int bottom = inside.y();
    int left = inside.x();
    int right = inside.x();
    while (onCard(column, top - 1))
        --top;
    while (onCard(column, bottom + 1))
        ++bottom;
    while (onCard(left - 1, row))
        --left;
    while (onCard(right + 1, row))
        ++right;
    return QRectF(left, top, right - left + 1, bottom - top + 1);
}

class LinkCardFramesTest : public BoardFixture
{
protected:
    // The renderer's picture of the items at one pixel per canvas unit, on the board's grey.
    QImage rendered(const QList<CanvasItem> &items, const QColor &background) const
    {
        QImage image(board()->size(), QImage::Format_ARGB32_Premultiplied);
        // 2835 dots per metre is about 72 per inch (2835 × 0.0254), so a font sized in points
        // comes out with as many pixels on this image. Only the pan is applied to the painter, so
        // the picture matches the board at zoom 1.
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        image.fill(background);
        QPainter painter(&image);
        const ViewState view = board()->state().view;
        painter.translate(view.pan.width(), view.pan.height());
        store.render(items, painter, true, 1);
        return image;
    }
};

} // namespace

TEST_F(LinkCardFramesTest, TheBoardAndTheRendererDrawTheSameCard)
{
    const QString pictureName = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + ".png";
    QImage red(160, 90, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QDir(dir.path()).filePath(pictureName), "PNG"));

    const auto link = [](double y, double height) {
        return CanvasTest::link(QStringLiteral("https://www.example.com/page"), 60, y, 300, height);
    };
    // The cards stand apart so that a walk over one ends on background: the left column takes y 40
    // to 136, 170 to 266 and 300 to 396, and the previewed card starts at x 460, past the column's
    // right edge at 360.
    CanvasItem plain = link(40, 96);
    CanvasItem titled = link(170, 96);
    titled.linkTitle = QStringLiteral("An example page");
    CanvasItem longAddress = link(300, 96);
    longAddress.url = QStringLiteral("https://www.example.com/a/very/long/address/that/wraps/onto/a/"
                                     "second/line/and/then/some/more/to/be/cut/off/at/the/end");
    CanvasItem previewed = link(60, 250);
    previewed.x = 460;
    previewed.linkTitle = QStringLiteral("A page with a picture");
    previewed.linkImage = pictureName;
    const QList<CanvasItem> cards {plain, titled, longAddress, previewed};

    store.setLight(true);
    store.setItems(cards);
    settle();
    const QImage board = this->board()->grab().toImage();
    const QColor background = board.pixelColor(5, board.height() - 5);
    const QImage export_ = rendered(cards, background);

    const QString folder = QStringLiteral(TAVELKO_BUILD_DIR "/screenshots");
    QDir().mkpath(folder);
    board.save(folder + QStringLiteral("/link_cards_board.png"));
    export_.save(folder + QStringLiteral("/link_cards_export.png"));

    const ViewState view = this->board()->state().view;
    for (const CanvasItem &card : cards) {
        const bool hasPreview = card.linkImage.has_value();
        const QRectF expected = view.toView(LinkCardLayout::make(card, card.rect(), 1, hasPreview).card);
        // Left of every text, in the padding under the host row: there the rounded corners
        // have not begun yet.
        const int column = int(expected.left()) + 10;
        const int row = int(expected.bottom()) - 11;
        const QPoint inside(column, row);
        // Each picture supplies its own fill colour, sampled at the starting point. The comparison
        // is therefore of geometry alone, and a slight difference in shade between board and
        // export does not disturb it.
        const QRectF onBoard = cardEdges(board, inside, column, row, board.pixelColor(inside));
        const QRectF inExport = cardEdges(export_, inside, column, row, export_.pixelColor(inside));
        const std::string name = card.linkTitle.value_or(*card.url).toStdString();
        for (const auto &[drawn, where] : {std::pair {onBoard, "board"}, std::pair {inExport, "export"}}) {
            EXPECT_NEAR(drawn.top(), expected.top(), 2.5) << where << " " << name;
            EXPECT_NEAR(drawn.bottom(), expected.bottom(), 2.5) << where << " " << name;
            EXPECT_NEAR(drawn.left(), expected.left(), 2.5) << where << " " << name;
            EXPECT_NEAR(drawn.right(), expected.right(), 2.5) << where << " " << name;
        }
        if (hasPreview) {
            // The preview fills the band above the caption in both.
            const QPoint picture = expected.center().toPoint() - QPoint(0, 40);
            EXPECT_EQ(board.pixelColor(picture).red(), 255) << "board";
            EXPECT_EQ(export_.pixelColor(picture).red(), 255) << "export";
        }
    }
}

// A card without a preview is its item's rectangle: its bottom handle resizes what is drawn, and
// the box, the handles and the hits stay on the drawn card.
TEST_F(LinkCardFramesTest, APreviewlessCardResizesWhereItIsDrawn)
{
    UndoManager undo;
    store.setUndoManager(&undo);
    const CanvasItem link = CanvasTest::link(QStringLiteral("https://example.com/page"), 200, 150, 300, 96);
    store.setItems({link});
    store.select(link.id);
    settle();
    const ViewState view = board()->state().view;
    const QRectF shown = view.toView(link.rect());
    // The handle is the middle of the bottom edge, (350, 246) on the canvas. Pulling it down by
    // 100 must leave y at 150 and turn the height of 96 into 196.
    const QPointF handle(shown.center().x(), shown.bottom());
    drag(board(), {handle, handle + QPointF(0, 20), handle + QPointF(0, 100)});
    settle();
    const CanvasItem &after = store.items().constFirst();
    EXPECT_EQ(after.y, 150);
    EXPECT_EQ(after.height, 196);
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("Resize"));

    const QRectF now = view.toView(after.rect());
    const QImage shot = board()->grab().toImage();
    const QPoint inside(int(now.left()) + 10, int(now.bottom()) - 11);
    const QRectF drawn = cardEdges(shot, inside, inside.x(), inside.y(), shot.pixelColor(inside));
    EXPECT_NEAR(drawn.top(), now.top(), 2.5);
    EXPECT_NEAR(drawn.bottom(), now.bottom(), 2.5);
    // The box's accent line lies on the card's top and bottom edges.
    const auto accentNear = [&](QPointF at) {
        // The line may land a pixel off after rounding, so the rows above and below are tried too.
        // Callers look 40 pixels right of the centre to miss the handle there, and one pixel above
        // bottom(), which is already past the card's last row.
        for (int dy = -1; dy <= 1; ++dy) {
            const QColor c = shot.pixelColor(at.toPoint() + QPoint(0, dy));
            if (c.blue() > c.red() + 40)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(accentNear(QPointF(now.center().x() + 40, now.top())));
    EXPECT_TRUE(accentNear(QPointF(now.center().x() + 40, now.bottom() - 1)));
    // The card takes clicks to its drawn edges, and its handle stands on the new bottom edge.
    EXPECT_EQ(board()->hitAt(QPointF(now.center().x() + 60, now.top() + 3)).id, link.id);
    EXPECT_EQ(board()->hitAt(QPointF(now.center().x() + 60, now.bottom() - 3)).id, link.id);
    EXPECT_EQ(
        board()->hitAt(QPointF(now.center().x(), now.bottom())).layer, HitTarget::Layer::SelectionOverlay);
}

TEST_F(LinkCardFramesTest, SelectionsTakeTheDesktopAccent)
{
    // The highlight is a colour the board would hardly show otherwise, and the thresholds in
    // accentAt() fit it: red 200, green 0, blue 160. The sampled point, x 250 on a top edge from
    // 100 to 300, lies between the edge's middle and its corner, clear of handles at either.
    QPalette palette = window.palette();
    palette.setColor(QPalette::Highlight, QColor(200, 0, 160));
    window.setPalette(palette);
    const CanvasItem a = CanvasTest::picture(100, 100, 200, 100);
    const CanvasItem b = CanvasTest::picture(400, 100, 200, 100);
    store.setItems({a, b});
    const auto accentAt = [&](QPoint at) {
        const QColor c = board()->grab().toImage().pixelColor(at);
        return c.red() > 150 && c.green() < 60 && c.blue() > 110;
    };
    const QPoint topEdge = board()->state().view.toView(QPointF(250, 100)).toPoint();
    store.select(a.id);
    settle();
    EXPECT_TRUE(accentAt(topEdge)) << "the one selected item's box";
    store.selectAll();
    settle();
    EXPECT_TRUE(accentAt(topEdge)) << "the outlines of a larger selection";
}
