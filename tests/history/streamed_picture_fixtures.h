#pragma once

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <cstdio>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <vector>

// Large pictures of every depth and colour type, written a row at a time so that no test holds
// one whole: each quarter is one colour, and the rows repeat, so they compress to almost nothing.
namespace StreamedPictures {

// The samples of each quarter at eight bits: top left, top right, bottom left, bottom right.
// Red, green, blue, alpha; grey pictures take the first. Only the bottom right is translucent.
inline constexpr std::array<std::array<int, 4>, 4> quarters
    = {{{200, 30, 40, 255}, {30, 190, 50, 255}, {60, 40, 210, 255}, {220, 230, 240, 128}}};

enum class Colour { Grey, GreyAlpha, Rgb, Rgba, Palette, PaletteAlpha };

inline int channelsOf(Colour colour)
{
    switch (colour) {
    case Colour::Grey:
    case Colour::Palette:
    case Colour::PaletteAlpha:
        return 1;
    case Colour::GreyAlpha:
        return 2;
    case Colour::Rgb:
        return 3;
    case Colour::Rgba:
        return 4;
    }
    return 1;
}

inline bool hasAlpha(Colour colour)
{
    return colour == Colour::GreyAlpha || colour == Colour::Rgba || colour == Colour::PaletteAlpha;
}

// One row of the upper or lower half, `depth` bits a sample, big-endian as both formats store.
inline std::vector<uchar> halfRow(int width, int depth, Colour colour, bool lower)
{
    const int channels = channelsOf(colour);
    const int bytes = depth / 8;
    std::vector<uchar> row(size_t(width) * size_t(channels) * size_t(bytes));
    uchar *out = row.data();
    for (int x = 0; x < width; ++x) {
        const int quarter = (lower ? 2 : 0) + (x >= width / 2 ? 1 : 0);
        for (int k = 0; k < channels; ++k) {
            const bool alphaSample = hasAlpha(colour) && k == channels - 1 && channels > 1;
            int value = colour == Colour::Palette || colour == Colour::PaletteAlpha ? quarter
                : alphaSample ? quarters[size_t(quarter)][3]
                              : quarters[size_t(quarter)][size_t(k)];
            if (bytes == 2) {
                value *= 257;
                *out++ = uchar(value >> 8);
            }
            *out++ = uchar(value & 0xff);
        }
    }
    return row;
}

inline void appendBytes(png_structp png, png_bytep data, size_t length)
{
    static_cast<QByteArray *>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char *>(data), qsizetype(length));
}

inline void flushNothing(png_structp) { }

inline QByteArray pngPicture(int width, int height, int depth, Colour colour, bool interlaced = false)
{
    QByteArray bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &bytes, appendBytes, flushNothing);
    const int type = colour == Colour::Grey ? PNG_COLOR_TYPE_GRAY
        : colour == Colour::GreyAlpha       ? PNG_COLOR_TYPE_GRAY_ALPHA
        : colour == Colour::Rgb             ? PNG_COLOR_TYPE_RGB
        : colour == Colour::Rgba            ? PNG_COLOR_TYPE_RGBA
                                            : PNG_COLOR_TYPE_PALETTE;
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), depth, type,
        interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
        PNG_FILTER_TYPE_DEFAULT);
    if (type == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[4];
        png_byte alpha[4];
        for (size_t q = 0; q < 4; ++q) {
            palette[q] = {png_byte(quarters[q][0]), png_byte(quarters[q][1]), png_byte(quarters[q][2])};
            alpha[q] = png_byte(quarters[q][3]);
        }
        png_set_PLTE(png, info, palette, 4);
        if (colour == Colour::PaletteAlpha)
            png_set_tRNS(png, info, alpha, 4, nullptr);
    }
    // Each row filtered against its left neighbour is a few samples and then zeros: run lengths.
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, 3); // Z_RLE
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, info);
    std::vector<uchar> upper = halfRow(width, depth, colour, false);
    std::vector<uchar> lower = halfRow(width, depth, colour, true);
    // Interlaced, libpng takes every row once for each pass and keeps that pass's pixels.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y)
            png_write_row(png, y < height / 2 ? upper.data() : lower.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

enum class TiffLayout { Strips, OneStrip, Tiles };

// Stored in strips of a few rows, in one strip, or in 256 × 256 tiles.
inline QByteArray tiffPicture(
    int width, int height, int depth, Colour colour, TiffLayout layout = TiffLayout::Strips)
{
    const bool tiled = layout == TiffLayout::Tiles;
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("picture.tif")).toLocal8Bit();
    TIFF *tiff = TIFFOpen(path.constData(), "w");
    if (!tiff)
        return {};
    const int channels = channelsOf(colour);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(depth));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(channels));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, channels <= 2 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    if (hasAlpha(colour)) {
        const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(1), extra);
    }
    std::vector<uchar> upper = halfRow(width, depth, colour, false);
    std::vector<uchar> lower = halfRow(width, depth, colour, true);
    bool written = true;
    if (tiled) {
        constexpr uint32_t side = 256;
        TIFFSetField(tiff, TIFFTAG_TILEWIDTH, side);
        TIFFSetField(tiff, TIFFTAG_TILELENGTH, side);
        const size_t pixelBytes = size_t(channels) * size_t(depth / 8);
        std::vector<uchar> tile(side * side * pixelBytes);
        for (uint32_t top = 0; top < uint32_t(height); top += side) {
            for (uint32_t left = 0; left < uint32_t(width); left += side) {
                for (uint32_t y = 0; y < side; ++y) {
                    const uint32_t row = std::min(top + y, uint32_t(height) - 1);
                    const std::vector<uchar> &source = row < uint32_t(height / 2) ? upper : lower;
                    for (uint32_t x = 0; x < side; ++x) {
                        const uint32_t column = std::min(left + x, uint32_t(width) - 1);
                        std::memcpy(tile.data() + (y * side + x) * pixelBytes,
                            source.data() + column * pixelBytes, pixelBytes);
                    }
                }
                written = written && TIFFWriteTile(tiff, tile.data(), left, top, 0, 0) >= 0;
            }
        }
    } else {
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP,
            layout == TiffLayout::OneStrip ? uint32_t(height) : TIFFDefaultStripSize(tiff, 0));
        for (int y = 0; written && y < height; ++y)
            written
                = TIFFWriteScanline(tiff, y < height / 2 ? upper.data() : lower.data(), uint32_t(y), 0) == 1;
    }
    TIFFClose(tiff);
    QFile file(QString::fromLocal8Bit(path));
    return written && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An RGB JPEG at `quality`, written a row at a time; each quarter its colour, so that each
// block is one colour. Progressive in many scans when asked, its colour stored at full size
// (4:4:4) rather than half when asked.
inline QByteArray jpegPicture(
    int width, int height, int quality = 90, bool progressive = false, bool fullColour = false)
{
    jpeg_compress_struct jpeg {};
    jpeg_error_mgr errors {};
    jpeg.err = jpeg_std_error(&errors);
    jpeg_create_compress(&jpeg);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&jpeg, &buffer, &size);
    jpeg.image_width = JDIMENSION(width);
    jpeg.image_height = JDIMENSION(height);
    jpeg.input_components = 3;
    jpeg.in_color_space = JCS_RGB;
    jpeg_set_defaults(&jpeg);
    jpeg_set_quality(&jpeg, quality, TRUE);
    if (fullColour)
        jpeg.comp_info[0].h_samp_factor = jpeg.comp_info[0].v_samp_factor = 1;
    if (progressive)
        jpeg_simple_progression(&jpeg);
    jpeg_start_compress(&jpeg, TRUE);
    std::vector<uchar> upper = halfRow(width, 8, Colour::Rgb, false);
    std::vector<uchar> lower = halfRow(width, 8, Colour::Rgb, true);
    while (jpeg.next_scanline < jpeg.image_height) {
        JSAMPROW row[] = {int(jpeg.next_scanline) < height / 2 ? upper.data() : lower.data()};
        jpeg_write_scanlines(&jpeg, row, 1);
    }
    jpeg_finish_compress(&jpeg);
    jpeg_destroy_compress(&jpeg);
    const QByteArray bytes(reinterpret_cast<const char *>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

} // namespace StreamedPictures
