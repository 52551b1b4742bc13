/*
 * Renders sample boards through the real view and stores each as a PNG in the build folder, to be
 * looked at by eye. The tests only assert that the files could be saved and, for the large board,
 * that it counts as crowded; no pixels are compared. Each one fills the store, sets the viewport
 * if needed and calls save(), which settles the board before taking the shot. Picture files are
 * painted into the fixture's temporary folder, the same one its store is opened on.
 */
#include "board_test_support.h"

#include <QDir>
#include <QPainter>
#include <QRadialGradient>

using namespace BoardTest;

namespace {

// Writes a picture file into the working folder and returns its item.
CanvasItem pictureItem(const QString &folder, double x, double y, double w, double h, QColor tone)
{
    CanvasItem item = CanvasTest::picture(x, y, w, h);
    // The file is 800 x 400 whatever size the item has, so an item of another shape, such as 280 x
    // 120, shows how the picture is fitted.
    QImage image(800, 400, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 400);
    sky.setColorAt(0, tone.lighter(160));
    sky.setColorAt(1, tone.darker(140));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(255, 214, 90));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPointF(620, 110), 60, 60);
    painter.setBrush(tone.darker(220));
    painter.drawPolygon(QPolygonF {QPointF(0, 400), QPointF(260, 170), QPointF(520, 400)});
    // An arrow pointing up-right marks the picture's own orientation.
    painter.setPen(QPen(Qt::white, 14, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(60, 340), QPointF(200, 200));
    painter.drawLine(QPointF(200, 200), QPointF(130, 200));
    painter.drawLine(QPointF(200, 200), QPointF(200, 270));
    // Painting must be finished before the image is written out.
    painter.end();
    // The file takes the name the item already carries, so picture() has to have set one; it is
    // dereferenced unchecked.
    image.save(QDir(folder).filePath(*item.imageName), "PNG");
    return item;
}

CanvasItem card(double x, double y, std::optional<QString> color, std::optional<QString> text,
    std::optional<QString> style = std::nullopt)
{
    CanvasItem item = CanvasTest::note(x, y, 220, 160);
    // These overwrite what note() filled in, even with nothing: an absent colour or text clears
    // the default instead of keeping it.
    item.color = color;
    item.text = text;
    item.style = style;
    return item;
}

class BoardScreenshots : public BoardFixture
{
protected:
    void save(const QString &name)
    {
        // Settling ends with a paint. The second round runs whatever that paint may have queued,
        // so the shot shows its outcome.
        settle();
        settle();
        const QString folder = QStringLiteral(TAVELKO_BUILD_DIR "/screenshots");
        // Saving does not create folders, so a fresh build would fail here without this. An
        // existing folder is fine.
        QDir().mkpath(folder);
        QImage shot = view->grab().toImage();
        EXPECT_TRUE(shot.save(folder + QLatin1Char('/') + name));
    }

    // One item of each sort on a single board. Both pictures lie within the frame's 520 x 360, and
    // the arrow is made last from the finished picture and note it joins. The order of the
    // returned list matters, as the caller picks an item by position.
    QList<CanvasItem> mixed()
    {
        CanvasItem frame = CanvasTest::frame(20, 20, 520, 360);
        frame.text = QStringLiteral("Moodboard");
        CanvasItem sticky = CanvasTest::note(580, 60, 220, 170);
        sticky.color = QStringLiteral("peach");
        sticky.title = QStringLiteral("Palette");
        sticky.text = QStringLiteral("Warm neutrals, one accent colour.");
        CanvasItem solid = CanvasTest::note(820, 60, 150, 130);
        solid.color = QStringLiteral("sky");
        solid.fill = QStringLiteral("solid");
        solid.title = QStringLiteral("Launch");
        solid.text = QStringLiteral("Friday");
        CanvasItem text = CanvasTest::note(580, 280, 300, 44);
        text.color.reset();
        text.fill = QStringLiteral("clear");
        text.text = QStringLiteral("Autumn collection");
        text.fontSize = 26;
        text.bold = true;
        CanvasItem clip
            = card(600, 360, std::nullopt, QStringLiteral("Copied from the clipboard: a plain text card."));
        const CanvasItem sketch = CanvasTest::sketch(300, 420, 220, 120);
        CanvasItem pic = pictureItem(dir.path(), 50, 70, 300, 150, QColor(70, 130, 180));
        CanvasItem pic2 = pictureItem(dir.path(), 220, 240, 280, 120, QColor(190, 110, 70));
        CanvasItem arrow = CanvasTest::arrow(pic, sticky);
        return {frame, pic, pic2, sticky, solid, text, clip, sketch, arrow};
    }
};

} // namespace

TEST_F(BoardScreenshots, MixedBoardLightAndDark)
{
    store.setItems(mixed());
    // Position 3 is the peach note, after the frame and the two pictures.
    store.select(store.items()[3].id);
    save(QStringLiteral("board_mixed_dark.png"));
    store.setLight(true);
    save(QStringLiteral("board_mixed_light.png"));
}

TEST_F(BoardScreenshots, CrowdedAtAThird)
{
    QList<CanvasItem> items;
    const QStringList colours {QStringLiteral("sky"), QStringLiteral("rose"), QStringLiteral("peach"),
        QStringLiteral("lilac"), QStringLiteral("peri"), QStringLiteral("stone")};
    for (int i = 0; i < 400; ++i) {
        // Twenty-five columns by sixteen rows span 3230 x 2210 points. At 0.3 that is 969 x 663,
        // which fits the 1000 x 700 window even with the pan of 10, so none of the 400 notes is
        // out of sight.
        CanvasItem item = CanvasTest::note((i % 25) * 130, (i / 25) * 140, 110, 110);
        item.color = colours[i % colours.size()];
        item.title = QStringLiteral("Note %1").arg(i + 1);
        item.text = QStringLiteral("Item");
        items.append(item);
    }
    store.setItems(items);
    viewport.zoom(0.3, QPointF(0, 0));
    // The pan is set after the zoom, so it holds whatever the zoom about a point did to it.
    viewport.setPan(QSizeF(10, 10));
    save(QStringLiteral("board_crowded_0.3.png"));
    // Asked only after save(), whose settling has run the queued board update.
    EXPECT_TRUE(board()->crowded());
}

TEST_F(BoardScreenshots, CardStyles)
{
    // The upper row has one card for each named style; the lower row has no style and varies the
    // colour, the last card having none.
    store.setItems({card(40, 60, QStringLiteral("paper"), std::nullopt, QStringLiteral("lined")),
        card(300, 60, QStringLiteral("paper"), std::nullopt, QStringLiteral("tape")),
        card(560, 60, QStringLiteral("blue"), std::nullopt, QStringLiteral("fold")),
        card(40, 300, QStringLiteral("black"), std::nullopt),
        card(300, 300, QStringLiteral("teal"), std::nullopt),
        card(560, 300, std::nullopt, QStringLiteral("Plain text card on the material."))});
    save(QStringLiteral("board_card_styles.png"));
}

TEST_F(BoardScreenshots, TurnedAndFlippedPictures)
{
    QList<CanvasItem> items;
    for (int i = 0; i < 4; ++i) {
        CanvasItem pic = pictureItem(dir.path(), 20 + i * 230, 20, 200, 100, QColor(70, 130, 180));
        pic.quarterTurns = i;
        // An odd number of quarter turns lays the picture on its side, so the item's box has to be
        // 100 x 200 for the picture to keep its proportions.
        if (i % 2 == 1)
            std::swap(pic.width, pic.height);
        items.append(pic);
    }
    CanvasItem flipH = pictureItem(dir.path(), 20, 260, 200, 100, QColor(120, 160, 90));
    flipH.flipH = true;
    // The size is given already swapped here, to go with the single quarter turn below.
    CanvasItem turnedFlipped = pictureItem(dir.path(), 250, 260, 100, 200, QColor(120, 160, 90));
    turnedFlipped.quarterTurns = 1;
    turnedFlipped.flipH = true;
    items << flipH << turnedFlipped;
    store.setItems(items);
    viewport.zoom(0.5, QPointF(0, 0));
    save(QStringLiteral("board_pictures_0.5.png"));
    viewport.zoom(3, QPointF(0, 0));
    save(QStringLiteral("board_pictures_3.png"));
}

TEST_F(BoardScreenshots, PicturePillLightAndDark)
{
    const QList<CanvasItem> pictures {pictureItem(dir.path(), 40, 60, 300, 150, QColor(70, 130, 180)),
        pictureItem(dir.path(), 380, 60, 300, 150, QColor(190, 110, 70)),
        pictureItem(dir.path(), 40, 300, 300, 150, QColor(120, 160, 90))};
    store.setItems(pictures);
    // The middle picture of three is chosen, so there is one before it and one after it in the
    // store.
    viewport.zoomToImage(pictures[1].id);
    settle();
    // The board must first have taken up the zoom, hence the settling above. Ending the animation
    // then keeps the shot from catching it halfway.
    board()->finishAnimation();
    save(QStringLiteral("board_picture_pill_dark.png"));
    store.setLight(true);
    save(QStringLiteral("board_picture_pill_light.png"));
}
