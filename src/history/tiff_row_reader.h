#pragma once

#include "history/reducing_reader.h"

#include <QByteArray>
#include <memory>

// TIFF bytes as a ReducingReader, a strip, a row of tiles or a scanline at a time. Null when
// the header cannot be read, for pictures an orientation turns or mirrors, and for bands that
// would not fit the budget.
std::unique_ptr<ReducingReader> openTiff(const QByteArray &data);

// Whether bytes beginning so are TIFF.
bool isTiff(const QByteArray &start);
