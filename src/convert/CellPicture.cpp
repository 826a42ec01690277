#include "convert/CellPicture.h"

#include "convert/PageGeometry.h"
#include "ocr/TRecognizer.h"

#include <algorithm>
#include <cmath>

#include <utility>

namespace convert
{

namespace
{

bool IsQuarterTurn(int rotation)
{
    return rotation == 90 || rotation == 270;
}

void EmptyCell(PageCell& cell)
{
    cell.bitmap.FreeImage();
    cell.placedX = cell.cellX;
    cell.placedY = cell.cellY;
    cell.placedWidth = 0;
    cell.placedHeight = 0;
}

// True when a (possibly reduced) read still has the pixels that the resample needs.
bool CoversTarget(const imaging::TIEBitmap& bitmap, const imaging::TReadResult& read, int rotation,
                  const PageCell& cell, int quality)
{
    const bool quarterTurn = IsQuarterTurn(rotation);
    const int bw = quarterTurn ? read.fullHeight : read.fullWidth;
    const int bh = quarterTurn ? read.fullWidth : read.fullHeight;
    int w = bw;
    int h = bh;
    FitInside(cell.cellWidth, cell.cellHeight, w, h);
    const TPixelSize target = ResolutionTarget(bw, bh, w, h, quality);
    const int readWidth = quarterTurn ? bitmap.Height() : bitmap.Width();
    const int readHeight = quarterTurn ? bitmap.Width() : bitmap.Height();
    return readWidth >= target.width && readHeight >= target.height;
}

// The largest picture text recognition reads for a picture placed at w x h points: the reading
// resolution at that size, but on the largest pages no more than ocr::kMaxReadingPixels (the
// recognition's memory grows with them; A2 at the full resolution still fits).
TPixelSize ReadingSize(int w, int h)
{
    double factor = double(ocr::kReadingDpi) / 72;
    const double pixels = double(w) * h * factor * factor;
    if (pixels > ocr::kMaxReadingPixels)
        factor *= std::sqrt(ocr::kMaxReadingPixels / pixels);
    return {std::max(1, static_cast<int>(std::lround(w * factor))),
            std::max(1, static_cast<int>(std::lround(h * factor)))};
}

// The reading copy of a placed picture (w x h points; bitmap turned, before its resolution
// reduction). A bitmap read reduced below the reading size gives way to a second read at that
// size.
void MakeReadingPicture(const imaging::TIEBitmap& bitmap, bool readReduced,
                        const TPictureItem& item, int rotation, int bw, int bh, int w, int h,
                        const IFrameSource& source, TReadingPicture& reading)
{
    const TPixelSize cap = ReadingSize(w, h);
    const imaging::TIEBitmap* from = &bitmap;
    imaging::TIEBitmap again;
    // Within a tenth of the wanted size is near enough: a second decode costs more than the
    // few pixels bring.
    const long long wantedWidth = std::min(bw, cap.width);
    const long long wantedHeight = std::min(bh, cap.height);
    if (readReduced &&
        (bitmap.Width() * 10LL < wantedWidth * 9 || bitmap.Height() * 10LL < wantedHeight * 9))
    {
        imaging::TReadRequest request;
        request.frame = item.frame;
        if (cap.width < bw && cap.height < bh)
        {
            const bool quarterTurn = IsQuarterTurn(rotation);
            request.maxWidth = (quarterTurn ? cap.height : cap.width) + 1;
            request.maxHeight = (quarterTurn ? cap.width : cap.height) + 1;
        }
        try
        {
            source.ReadFrame(item.path, request, again);
        }
        catch (const imaging::EImageError&)
        {
            return;
        }
        if (again.IsEmpty())
            return;
        if (rotation != 0)
            again.Rotate(rotation);
        from = &again;
    }
    reading.image = ocr::GreyImageOf(*from, cap.width, cap.height);
    if (!reading.image.Empty())
        reading.dpi = static_cast<int>(std::lround(reading.image.width * 72.0 / w));
}

} // namespace

TPixelSize ResolutionTarget(int bw, int bh, int w, int h, int quality)
{
    if (bw == w && bh == h)
        return {bw, bh};
    // Integer products of the surplus, then a real division and addition.
    const long long surplusWidth = static_cast<long long>(bw - w) * quality;
    const long long surplusHeight = static_cast<long long>(bh - h) * quality;
    return {RoundHalfEven(static_cast<double>(surplusWidth) / 100 + w),
            RoundHalfEven(static_cast<double>(surplusHeight) / 100 + h)};
}

bool PlaceInCell(TCellBox& cell, int fullWidth, int fullHeight, int rotation)
{
    const bool quarterTurn = IsQuarterTurn(((rotation % 360) + 360) % 360);
    int w = quarterTurn ? fullHeight : fullWidth;
    int h = quarterTurn ? fullWidth : fullHeight;
    FitInside(cell.cellWidth, cell.cellHeight, w, h);
    if (w <= 0 || h <= 0)
        return false;
    cell.placedX = cell.cellX + (cell.cellWidth - w) / 2;
    cell.placedY = cell.cellY + (cell.cellHeight - h) / 2;
    cell.placedWidth = w;
    cell.placedHeight = h;
    return true;
}

TCellLoad LoadCellPicture(PageGrid& grid, int k, const TPictureItem& item, int quality,
                          const IFrameSource& source)
{
    return LoadCellPicture(grid, k, item, quality, source, nullptr);
}

namespace
{

// Reads the item's frame into the cell, turned and placed, and makes the reading copy when one
// is asked for; keptSize is the pixel size the resolution factor then brings the picture to. A
// picture that cannot be read or placed leaves the cell empty (load.placed stays false).
TCellLoad ReadIntoCell(PageCell& cell, const TPictureItem& item, int quality,
                       const IFrameSource& source, TReadingPicture* reading, TPixelSize& keptSize)
{
    TCellLoad load;
    const int rotation = ((item.rotation % 360) + 360) % 360;
    const bool quarterTurn = IsQuarterTurn(rotation);
    imaging::TReadResult read;
    bool readReduced = false;
    try
    {
        imaging::TReadRequest request;
        request.frame = item.frame;
        // Where the header tells the size, the picture is read no larger than it is kept.
        if (const auto header = source.ProbeSize(item.path, item.frame))
        {
            const int bw = quarterTurn ? header->fullHeight : header->fullWidth;
            const int bh = quarterTurn ? header->fullWidth : header->fullHeight;
            int w = bw;
            int h = bh;
            FitInside(cell.cellWidth, cell.cellHeight, w, h);
            const TPixelSize target = ResolutionTarget(bw, bh, w, h, quality);
            if (w > 0 && h > 0 && target.width < bw && target.height < bh)
            {
                // One pixel to spare in each direction so that rounding in the reader's
                // reduced scale never leaves fewer pixels than the resample needs.
                request.maxWidth = (quarterTurn ? target.height : target.width) + 1;
                request.maxHeight = (quarterTurn ? target.width : target.height) + 1;
            }
        }
        read = source.ReadFrame(item.path, request, cell.bitmap);
        if (request.maxWidth > 0 && !CoversTarget(cell.bitmap, read, rotation, cell, quality))
        {
            // The header misled the reduction: read the whole picture after all.
            request.maxWidth = request.maxHeight = 0;
            read = source.ReadFrame(item.path, request, cell.bitmap);
        }
        readReduced = request.maxWidth > 0;
        if (cell.bitmap.IsEmpty() || read.fullWidth <= 0 || read.fullHeight <= 0)
            throw imaging::EImageError(item.path, "the file holds no picture.");
    }
    catch (const imaging::EImageError& error)
    {
        EmptyCell(cell);
        load.unreadable = true;
        load.reason = error.what();
        return load;
    }

    if (rotation != 0)
        cell.bitmap.Rotate(rotation);
    // The full size of the turned picture decides the placement, also when it was read
    // reduced.
    const int bw = quarterTurn ? read.fullHeight : read.fullWidth;
    const int bh = quarterTurn ? read.fullWidth : read.fullHeight;
    if (!PlaceInCell(cell, read.fullWidth, read.fullHeight, rotation))
    {
        EmptyCell(cell);
        return load;
    }
    const int w = cell.placedWidth;
    const int h = cell.placedHeight;

    if (reading)
        MakeReadingPicture(cell.bitmap, readReduced, item, rotation, bw, bh, w, h, source,
                           *reading);

    keptSize = ResolutionTarget(bw, bh, w, h, quality);
    load.placed = true;
    return load;
}

} // namespace

TCellLoad LoadCellPicture(PageGrid& grid, int k, const TPictureItem& item, int quality,
                          const IFrameSource& source, TReadingPicture* reading)
{
    PageCell& cell = grid.Cell(k);
    TPixelSize target;
    const TCellLoad load = ReadIntoCell(cell, item, quality, source, reading, target);
    if (!load.placed)
        return load;
    if (cell.bitmap.Width() != target.width || cell.bitmap.Height() != target.height)
        cell.bitmap.Resample(target.width, target.height);
    if (cell.bitmap.HasAlphaChannel())
        cell.bitmap.FlattenAlphaOntoWhite();
    return load;
}

void LoadReadingPicture(const TCellBox& box, const TPictureItem& item, int quality,
                        const IFrameSource& source, TReadingPicture& reading)
{
    PageCell cell;
    static_cast<TCellBox&>(cell) = box;
    TPixelSize target;
    ReadIntoCell(cell, item, quality, source, &reading, target);
}

} // namespace convert
