#pragma once

// Writers for the pictures the reader tests decode, made with the codecs' own encoders so that
// the readers are checked against files they did not produce themselves.

#include "imaging/TIEBitmap.h"

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace picturewriters
{

struct TJpegOptions
{
    int quality = 95;
    bool progressive = false;
    std::vector<jpeg_scan_info> scans; // a scan script of our own; empty: the library's
    std::vector<std::uint8_t> app1;    // an APP1 segment body (for example "Exif\0\0" + TIFF)
    bool adobeMarker = true;           // for CMYK: Adobe's marker, which means inverted inks
};

// components: 1 grey, 3 RGB, 4 CMYK; pixels interleaved, rows top-down. No chroma subsampling.
void WriteJpeg(const std::filesystem::path& path, int width, int height, int components,
               const std::vector<std::uint8_t>& pixels, const TJpegOptions& options = {});

struct TPngPicture
{
    int width = 0;
    int height = 0;
    int colorType = 0; // PNG_COLOR_TYPE_*
    int bitDepth = 8;
    std::vector<std::uint8_t> rows;         // packed rows as PNG stores them (16-bit big-endian)
    std::vector<std::uint8_t> palette;      // r, g, b per entry
    std::vector<std::uint8_t> paletteAlpha; // tRNS for palette pictures
    int trnsGrey = -1;                      // tRNS for greyscale pictures
    int trnsRgb[3] = {-1, -1, -1};          // tRNS for colour pictures
    bool interlaced = false;
};
void WritePng(const std::filesystem::path& path, const TPngPicture& picture);

struct TTiffPage
{
    int width = 0;
    int height = 0;
    int bitsPerSample = 8;
    int samplesPerPixel = 3;
    int photometric = 2; // PHOTOMETRIC_RGB
    int compression = 1; // COMPRESSION_NONE
    int orientation = 1;
    std::vector<std::uint16_t> extraSamples;
    std::vector<std::uint16_t> colormap; // red, green, blue tables one after the other
    int tileSize = 0;                    // 0: strips of rowsPerStrip rows
    int rowsPerStrip = 0;                // 0: the library's choice
    std::vector<std::uint8_t> rows;      // packed rows, samples interleaved, native endian
};
void WriteTiff(const std::filesystem::path& path, const std::vector<TTiffPage>& pages);

// An Exif APP1 body ("Exif\0\0" and a little TIFF block) that records only an orientation.
std::vector<std::uint8_t> ExifWithOrientation(int orientation, bool bigEndian);

struct TRgb
{
    int r = 0, g = 0, b = 0;
    bool operator==(const TRgb&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const TRgb& c)
{
    return os << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}
// The colour of a pixel of a 1-bit or 24-bit bitmap.
TRgb PixelAt(const imaging::TIEBitmap& bitmap, int x, int y);
// True when every channel differs by at most tolerance.
bool Near(const TRgb& a, const TRgb& b, int tolerance);

} // namespace picturewriters

namespace picturewriters
{

// The upright test picture for orientation checks is 64 x 32: red top-left, green top-right,
// blue bottom-left, white bottom-right, each quadrant 32 x 16. StoredQuadrants gives the
// picture as a file with the given orientation code must store it (so that turning it by the
// code shows the upright picture): its size and the colours of its four quadrants.
struct TStoredQuadrants
{
    int width, height;
    TRgb topLeft, topRight, bottomLeft, bottomRight;
};
TStoredQuadrants StoredQuadrants(int orientation);
// Interleaved RGB pixels of a picture made of four equal quadrants.
std::vector<std::uint8_t> QuadrantPixels(const TStoredQuadrants& layout);
// Checks the centres of the four quadrants of a decoded bitmap.
void ExpectQuadrants(const imaging::TIEBitmap& bitmap, const TStoredQuadrants& layout,
                     int tolerance);

} // namespace picturewriters
