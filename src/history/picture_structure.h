#pragma once

class QIODevice;

// Whether a PNG's chunks or a JPEG's segments are well formed up to the first image data (other
// formats: true). Reads their headers only, so a sound header over a body of zeros is refused
// before the body is read. Leaves the device's position where it was.
bool leadsSoundlyToImageData(QIODevice &device);
