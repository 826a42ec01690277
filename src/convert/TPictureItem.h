#pragma once

#include <filesystem>

namespace convert
{

// What the job reads of one entry of the picture list: the file, which of its frames, the
// quarter turn, and the frame's pixel size when the list knows it (0 x 0 when it does not).
struct TPictureItem
{
    std::filesystem::path path;
    int frame = 0;    // 0-based frame, page or image of the file
    int rotation = 0; // 0, 90, 180 or 270 degrees counter-clockwise
    int width = 0;    // pixel size of the upright frame before the turn
    int height = 0;
};

} // namespace convert
