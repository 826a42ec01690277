#include "convert/ConversionSettings.h"

#include <array>

namespace convert
{

const char* MergeTextOfIndex(int index)
{
    static constexpr std::array<const char*, kMergeListCount> kTexts = {
        "None",  "1 x 2", "1 x 3", "1 x 4", "2 x 1", "2 x 2", "2 x 3", "2 x 4",
        "3 x 1", "3 x 2", "3 x 3", "3 x 4", "4 x 1", "4 x 2", "4 x 3", "4 x 4"};
    if (index < 0 || index >= kMergeListCount)
        return kTexts[0];
    return kTexts[static_cast<std::size_t>(index)];
}

} // namespace convert
