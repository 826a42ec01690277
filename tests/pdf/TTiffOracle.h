#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace testsupport
{

// How a block of encoded data is handed to libtiff, the independent decoder of these tests.
enum class TTiffCoding
{
    Group4,     // CCITT T.6, 1 bit a pixel
    Group3TwoD, // CCITT T.4 with two-dimensional coding, 1 bit a pixel
    Lzw,        // LZW with no predictor, 8 bits a sample
    PackBits,   // the run-length form, 8 bits a sample
};

// Wraps encoded data as the single strip of a TIFF (written in folder) and decodes it with
// libtiff. Fax data is read as width x height pixels of 1 bit (1 = black); LZW and PackBits
// data as height rows of width bytes. Returns the decoded rows, tightly packed; fails the
// current test and returns an empty vector when libtiff cannot decode them.
std::vector<std::uint8_t> DecodeWithLibtiff(const std::filesystem::path& folder, TTiffCoding coding,
                                            const std::vector<std::uint8_t>& encoded, int width,
                                            int height);

} // namespace testsupport
