#pragma once

#include <cstdint>
#include <vector>

namespace testsupport
{

// A picture decoded by libjpeg: red, green, blue per pixel, rows top-down.
struct TDecodedJpeg
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

// Decodes JPEG data with libjpeg's own decoder; fails the current test and returns an empty
// picture when libjpeg reports an error.
TDecodedJpeg DecodeWithLibjpeg(const std::vector<std::uint8_t>& jpeg);

} // namespace testsupport
