#pragma once

// Picture files for the tests, written with the codecs' own encoders so that the readers and the
// conversion are checked against files they did not produce themselves. Every writer throws
// std::runtime_error when the file cannot be written.

#include "imaging/TIEBitmap.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace testsupport
{

// An 8-bit colour.
struct TRgb
{
    int r = 0, g = 0, b = 0;
    bool operator==(const TRgb&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const TRgb& c)
{
    return os << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

// ---- JPEG ----

struct TJpegOptions
{
    int quality = 95;
    bool progressive = false;
    bool chromaSubsampling = false;    // true: the library's sampling (colour halved both ways)
    std::vector<jpeg_scan_info> scans; // a scan script of our own; empty: the library's
    std::vector<std::uint8_t> app1;    // an APP1 segment body (for example "Exif\0\0" + TIFF)
    bool adobeMarker = true;           // for CMYK: Adobe's marker, which means inverted inks
    bool arithmetic = false;           // arithmetic coding instead of Huffman coding
    bool ycck = false;                 // for CMYK: stored as YCCK (Adobe's marker, transform 2)
    bool storeRgb = false;   // three components stored as RGB (Adobe's marker, no transform)
    int restartInterval = 0; // MCUs between restart markers; 0: none
    int jfifMarker = -1;     // the JFIF marker: 1 written, 0 left out, -1 the library's choice
};

// components: 1 grey, 3 RGB, 4 CMYK; pixels interleaved, rows top-down.
void WriteJpeg(const std::filesystem::path& path, int width, int height, int components,
               const std::vector<std::uint8_t>& pixels, const TJpegOptions& options = {});

// A baseline JPEG of one colour (quality 95), as a camera samples it.
void WriteSolidJpeg(const std::filesystem::path& path, int width, int height, TRgb colour);
// The same with an Exif segment that records the given orientation (1..8).
void WriteSolidJpegWithOrientation(const std::filesystem::path& path, int width, int height,
                                   TRgb colour, int orientation);
// A baseline JPEG with a smooth gradient and some detail, like a photo.
void WritePhotoJpeg(const std::filesystem::path& path, int width, int height, unsigned seed = 1,
                    int quality = 85);

// An Exif APP1 body ("Exif\0\0" and a little TIFF block) that records only an orientation.
std::vector<std::uint8_t> ExifWithOrientation(int orientation, bool bigEndian);

// ---- PNG ----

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

// An RGB PNG of one colour; with alpha < 255 every pixel has that opacity.
void WriteSolidPng(const std::filesystem::path& path, int width, int height, TRgb colour,
                   std::uint8_t alpha = 255);

// ---- TIFF ----

struct TTiffPage
{
    int width = 0;
    int height = 0;
    int bitsPerSample = 8;
    int samplesPerPixel = 3;
    int photometric = 2; // PHOTOMETRIC_RGB
    int compression = 1; // COMPRESSION_NONE
    int orientation = 1; // 0: no orientation tag
    std::vector<std::uint16_t> extraSamples;
    std::vector<std::uint16_t> colormap; // red, green, blue tables one after the other
    int tileSize = 0;                    // 0: strips of rowsPerStrip rows
    int rowsPerStrip = 0;                // 0: the library's choice
    std::vector<std::uint8_t> rows;      // packed rows, samples interleaved, native endian
};
void WriteTiff(const std::filesystem::path& path, const std::vector<TTiffPage>& pages);

// A page of one colour (RGB, uncompressed, one strip).
TTiffPage SolidTiffPage(int width, int height, TRgb colour);
// A black-and-white page (CCITT G4, one strip): a black frame one pixel wide on white.
TTiffPage FramedBilevelTiffPage(int width, int height);

// ---- looking at decoded pictures ----

// The colour of a pixel of a 1-bit or 24-bit bitmap.
TRgb PixelAt(const imaging::TIEBitmap& bitmap, int x, int y);
// True when every channel differs by at most tolerance.
bool Near(const TRgb& a, const TRgb& b, int tolerance);
// True when an 8-bit r, g, b pixel (a rendered page's) is within tolerance of the colour.
bool NearColour(const std::uint8_t* pixel, TRgb colour, int tolerance = 24);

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

} // namespace testsupport
