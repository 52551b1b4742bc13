#pragma once

#include <QImage>
#include <QRandomGenerator>

// Opaque noise: every pixel differs from its neighbours, so any change to a pixel shows.
inline QImage noisePicture(int width, int height, quint32 seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, random.generate() | 0xff000000);
    }
    return image;
}
