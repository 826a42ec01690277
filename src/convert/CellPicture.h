#pragma once

#include "convert/IFrameSource.h"
#include "convert/PageGrid.h"
#include "convert/TPictureItem.h"
#include "ocr/TGreyImage.h"

#include <string>

namespace convert
{

// Result of bringing one picture into a cell.
struct TCellLoad
{
    bool placed = false;     // a picture sits in the cell
    bool unreadable = false; // the file or frame could not be read; the cell stays empty
    std::string reason;      // why, for an unreadable picture
};

// Reads the item's frame into cell k of the grid, turns it, fits it into the cell (never
// enlarging), centres it provisionally and brings its pixels down to the resolution factor
// quality (percent of the surplus pixels kept); transparency is flattened onto white. A
// missing or unreadable picture, or a cell without room, leaves the cell empty. Errors other
// than an unreadable picture (out of memory and the like) propagate.
TCellLoad LoadCellPicture(PageGrid& grid, int k, const TPictureItem& item, int quality,
                          const IFrameSource& source = DefaultFrameSource());

// Places a picture of fullWidth x fullHeight pixels (upright), turned by rotation degrees, in
// the cell: fitted (never enlarged) and centred provisionally. False, with the cell left as it
// was, when the cell has no room for it.
bool PlaceInCell(TCellBox& cell, int fullWidth, int fullHeight, int rotation);

// A grey copy of a placed picture for text recognition: the picture as it was decoded, before
// the resolution reduction, turned as it is placed and at most ocr::kReadingDpi at its placed
// size, and the pixels per inch that makes.
struct TReadingPicture
{
    ocr::TGreyImage image;
    int dpi = 0;
};

// LoadCellPicture that also makes the reading copy of a placed picture (left empty for an empty
// cell). The cell's picture is exactly the one LoadCellPicture makes: when the picture was read
// reduced below the reading size, the reading copy is read once more, at that size; a failure
// of that second read leaves the reading copy empty.
TCellLoad LoadCellPicture(PageGrid& grid, int k, const TPictureItem& item, int quality,
                          const IFrameSource& source, TReadingPicture* reading);

// The reading copy alone of a picture placed in the cell box, for a page that keeps the file's own
// bytes: the copy LoadCellPicture would make for that cell, without the cell's own picture. Left
// empty when the picture cannot be read or placed.
void LoadReadingPicture(const TCellBox& box, const TPictureItem& item, int quality,
                        const IFrameSource& source, TReadingPicture& reading);

// The pixel size a picture of bw x bh pixels placed at w x h points is brought to: all the
// pixels for a picture that keeps its size, otherwise the placed size plus quality percent of
// the surplus, rounded half to even.
struct TPixelSize
{
    int width = 0;
    int height = 0;
    friend bool operator==(const TPixelSize&, const TPixelSize&) = default;
};
TPixelSize ResolutionTarget(int bw, int bh, int w, int h, int quality);

} // namespace convert
