#pragma once

#include <string>

namespace settings
{

class TMessageTable;

// The status line under the picture list: "MS_Total" with the number of pictures for every
// "%1", then a blank and the hint of what to do next ("MS_Tip2" with pictures in the list,
// "MS_Tip1" without). For exactly one picture the builds that say so turn the first "files"
// into "file".
std::string StatusLineText(const TMessageTable& messages, int pictureCount, bool singularFile);

} // namespace settings
