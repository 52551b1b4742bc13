#pragma once

class QImage;
class QPainter;
class QRectF;

// Draws `image` into `target` (in the painter's coordinates) as QPainter::drawImage does, with the
// same pixels, but in bands of a few device rows. Qt's raster engine hands a larger transformed
// fill to its global thread pool and waits for it; on a busy machine that wait stalls a frame for
// many milliseconds. Bands this small are filled on the calling thread. Devices other than raster
// images draw in one piece.
void drawImageInline(QPainter &painter, const QRectF &target, const QImage &image);
