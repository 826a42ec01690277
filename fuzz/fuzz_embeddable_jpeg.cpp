// The marker walk that decides whether a JPEG file goes into a PDF as it stands: it never
// reads outside the input, and a file it takes has the header the JPEG reader reads (size and
// orientation), so that the kept picture takes the box the decoded one would.
#include "FuzzSupport.h"

#include "imaging/TEmbeddableJpeg.h"
#include "imaging/TExifOrientation.h"
#include "imaging/TJpegReader.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A copy of exactly the input's size, so that a read past its end is seen.
    const std::vector<std::uint8_t> bytes(data, data + size);
    const auto jpeg = imaging::InspectEmbeddableJpeg(bytes);
    if (!jpeg)
        return 0;
    if (jpeg->width <= 0 || jpeg->height <= 0 || jpeg->orientation < 1 || jpeg->orientation > 8)
        __builtin_trap();
    static const imaging::TJpegReader reader;
    const auto header = reader.ProbeSize(fuzz::InputAsFile(data, size), 0);
    const bool swaps = imaging::TExifOrientation::SwapsSides(jpeg->orientation);
    if (!header || header->fullWidth != (swaps ? jpeg->height : jpeg->width) ||
        header->fullHeight != (swaps ? jpeg->width : jpeg->height))
        __builtin_trap();
    return 0;
}
