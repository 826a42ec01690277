#include "convert/ConversionSettings.h"

namespace convert
{

const char* MergeTextOfIndex(int index)
{
    // The texts are literals, so each view ends in a terminating zero.
    if (index < 0 || index >= kMergeListCount)
        return kMergeTexts[0].data();
    return kMergeTexts[static_cast<std::size_t>(index)].data();
}

} // namespace convert
