#pragma once

#include <QImage>
#include <QList>
#include <QString>

class QPainter;
class QSizeF;

// One picture of the sample boards: its bundle name, its pixel size, the strength of its film
// grain and what is painted.
struct TemplatePicture
{
    QString name;
    int width;
    int height;
    int grain;
    void (*paint)(QPainter &, const QSizeF &);
};

// Every picture the sample boards name.
QList<TemplatePicture> templatePictures();
// The same pixels on every run for the same picture and seed.
QImage paintPicture(const TemplatePicture &picture, quint64 seed);
