#pragma once

#include "canvas/model/canvas_item.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QUuid>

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

// Pictures, notes, text cards and lined paper in rows of a hundred.
inline QList<CanvasItem> mixedItems(int count, const QList<QString> &pictures)
{
    QList<CanvasItem> items;
    const int columns = 100;
    for (int i = 0; i < count; ++i) {
        CanvasItem item;
        item.id = QUuid::createUuid();
        item.x = (i % columns) * 260;
        item.y = (i / columns) * 220;
        item.width = 240;
        item.height = 180;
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
