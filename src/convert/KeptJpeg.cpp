/*
 * Hands over a single-frame JPEG file's own bytes as the cell's image. It checks the head, reads
 * the whole file within the JPEG reader's limit, inspects the markers and places the picture as
 * the decoded load would. Any failure returns nothing with the cell untouched, so the caller falls
 * back to the usual load.
 */
#include "convert/KeptJpeg.h"

#include "convert/CellPicture.h"
#include "imaging/IPictureReader.h"
#include "imaging/TEmbeddableJpeg.h"
#include "imaging/TExifOrientation.h"
#include "imaging/TJpegReader.h"
#include "imaging/TRegularFile.h"

#include <utility>
#include <vector>

namespace convert
{

std::optional<pdf::TEncodedImage> LoadKeptJpeg(PageGrid& grid, int k, const TPictureItem& item)
{
    if (item.frame != 0)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    try
    {
        const imaging::TRegularFile file(item.path);
        // Other formats are not read further than their first bytes.
        const std::vector<std::uint8_t> head = file.ReadHead(3);
        if (!imaging::TJpegReader::IsJpegHead(head))
            return std::nullopt;
        // No larger file than the JPEG reader reads.
        bytes = file.ReadAll(imaging::kMaxJpegFileBytes);
    }
    catch (const imaging::EImageError&)
    {
        return std::nullopt;
    }
    const std::optional<imaging::TEmbeddableJpeg> jpeg = imaging::InspectEmbeddableJpeg(bytes);
    if (!jpeg)
        return std::nullopt;

    // The reader's upright size, as the usual load places it.
    const bool swaps = imaging::TExifOrientation::SwapsSides(jpeg->orientation);
    const int uprightWidth = swaps ? jpeg->height : jpeg->width;
    const int uprightHeight = swaps ? jpeg->width : jpeg->height;
    // Placed on a copy that is written back only after the placement succeeds, so a cell without
    // room stays untouched.
    TCellBox box = grid.Cell(k);
    if (!PlaceInCell(box, uprightWidth, uprightHeight, item.rotation))
        return std::nullopt;
    static_cast<TCellBox&>(grid.Cell(k)) = box;
    // The file's orientation and the item's turn are joined into the one turn applied when the
    // unchanged bytes are drawn.
    const int drawn = imaging::TExifOrientation::Combine(jpeg->orientation, item.rotation);
    return pdf::TIEPDFBuilder::EncodeJpegFile(std::move(bytes), jpeg->width, jpeg->height,
                                              jpeg->colours, drawn);
}

} // namespace convert
