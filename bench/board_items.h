#pragma once

#include "canvas/model/canvas_item.h"
#include "canvas/model/stroke_geometry.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QRandomGenerator>
#include <QUuid>
#include <algorithm>

namespace Bench {

constexpr int pictureFiles = 50;

// Pictures of the sizes people paste, from 800 to 4096 px, written as files of the canvas.
inline QList<QString> writePictures(const QString &folder)
{
    QList<QString> names;
    for (int i = 0; i < pictureFiles; ++i) {
        const int side = i % 10 == 0 ? 4096 : (i % 3 == 0 ? 2048 : 800);
        QImage image(side, side * 2 / 3, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 37 % 360, 150, 210));
        QPainter painter(&image);
        painter.setPen(QPen(Qt::white, side / 40));
        painter.drawEllipse(image.rect().adjusted(side / 8, side / 8, -side / 8, -side / 8));
        painter.end();
        const QString name
            = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".png");
        image.save(QDir(folder).filePath(name), "PNG", 100);
        names.append(name);
    }
    return names;
}

// The `index`th card of a board laid out in rows of a hundred, 240 x 180 points each.
inline CanvasItem gridItem(int index)
{
    CanvasItem item;
    item.id = QUuid::createUuid();
    item.x = (index % 100) * 260;
    item.y = (index / 100) * 220;
    item.width = 240;
    item.height = 180;
    return item;
}

// A mark wandering from a random place on a note, in the note's fractions rounded as stored.
inline NoteMark wanderingMark(QRandomGenerator &random, int points)
{
    NoteMark mark;
    double x = random.bounded(1.0);
    double y = random.bounded(1.0);
    for (int p = 0; p < points; ++p) {
        x = std::clamp(x + random.bounded(0.04) - 0.02, 0.0, 1.0);
        y = std::clamp(y + random.bounded(0.04) - 0.02, 0.0, 1.0);
        mark.points << round4(x) << round4(y);
    }
    return mark;
}

// Pictures, notes, text cards and lined paper in rows of a hundred.
inline QList<CanvasItem> mixedItems(int count, const QList<QString> &pictures)
{
    QList<CanvasItem> items;
    for (int i = 0; i < count; ++i) {
        CanvasItem item = gridItem(i);
        switch (i % 4) {
        case 0:
            item.imageName = pictures[i / 4 % pictures.size()];
            item.height = 160;
            break;
        case 1:
            item.text = QStringLiteral("Note %1").arg(i);
            item.title = QStringLiteral("Title");
            item.color = QStringLiteral("sky");
            break;
        case 2:
            item.text = QStringLiteral("A plain card of copied text that wraps over lines.");
            break;
        default:
            item.color = QStringLiteral("paper");
            item.style = QStringLiteral("lined");
            break;
        }
        items.append(item);
    }
    return items;
}

} // namespace Bench
