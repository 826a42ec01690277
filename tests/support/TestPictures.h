#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace testsupport
{

// An 8-bit colour.
struct TRgb
{
    std::uint8_t r = 0, g = 0, b = 0;
};

// Small picture files written with the codec libraries themselves, for tests that need real
// files of several formats. Each throws std::runtime_error when the file cannot be written.

// A baseline JPEG of one colour (quality 95).
void WriteSolidJpeg(const std::filesystem::path& path, int width, int height, TRgb colour);
// The same with an Exif segment that records the given orientation (1..8).
void WriteSolidJpegWithOrientation(const std::filesystem::path& path, int width, int height,
                                   TRgb colour, int orientation);
// A baseline JPEG with a smooth gradient and some detail, like a photo.
void WritePhotoJpeg(const std::filesystem::path& path, int width, int height, unsigned seed = 1,
                    int quality = 85);
// An RGB PNG of one colour; with alpha < 255 every pixel has that opacity.
void WriteSolidPng(const std::filesystem::path& path, int width, int height, TRgb colour,
                   std::uint8_t alpha = 255);

// One page of a TIFF file: one colour (RGB, uncompressed), or black and white (CCITT G4)
// with a black frame one pixel wide on white.
struct TTiffPage
{
    int width = 1;
    int height = 1;
    bool bilevel = false;
    TRgb colour;
};
void WriteTiff(const std::filesystem::path& path, const std::vector<TTiffPage>& pages);

} // namespace testsupport
