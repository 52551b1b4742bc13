#pragma once

#include "history/reducing_reader.h"

#include <QByteArray>
#include <memory>

// JPEG bytes as a ReducingReader: decoded with the DCT scaled down to the smallest size at or
// above the target, so even the largest picture costs a few rows and libjpeg's own buffers,
// which stay within the band budget. Null when the header cannot be read.
std::unique_ptr<ReducingReader> openJpeg(const QByteArray &data);

// Whether bytes beginning so are JPEG.
bool isJpeg(const QByteArray &start);

// The EXIF orientation recorded in an APP1 segment's bytes, 1 to 8; 1 when it records none.
int exifOrientation(const QByteArray &app1);
