#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <functional>

// One picture of the sample boards: its bundle name, its pixel size and how it is painted.
struct TemplatePicture
{
    QString name;
    int width;
    int height;
    std::function<void(QImage &)> paint;
};

// Every picture the sample boards name, painted the same way on every run.
QList<TemplatePicture> templatePictures();
