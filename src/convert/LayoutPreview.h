#pragma once

#include "convert/ConversionSettings.h"
#include "convert/PageGrid.h"
#include "convert/TPictureItem.h"

#include <span>
#include <vector>

namespace convert
{

// The preview page is never larger than this, either way (pixels).
constexpr int kPreviewPageBox = 500;
// The largest picture the preview reads, either way (pixels): it never draws one larger.
constexpr int kPreviewReadBox = 500;

// What the layout preview shows: the first page of the document as the settings lay it out.
struct TPreviewRequest
{
    int pageWidth = 0;  // W, points
    int pageHeight = 0; // H, points
    int rows = 1;
    int columns = 1;
    int position = 4;     // 0..8, as the position list
    int marginTenths = 0; // the margin in tenths of a centimetre
    bool pageNumbers = false;
    // The first rows x columns pictures in list order (fewer when the list is shorter). Width
    // and height are the full pixel size the preview's reader recorded for the upright frame,
    // 0 x 0 for a picture that could not be read (or is not read yet); rotation is the
    // picture's quarter turn counter-clockwise.
    std::vector<TPictureItem> pictures;
};

// The preview of the settings a conversion takes: their page size (the page size in force, see
// ApplyPaperChoice), grid, position, margin and page numbers, and the first rows x columns of
// the pictures. The picture-size choice shows its one picture centred.
TPreviewRequest PreviewRequestOf(const ConversionSettings& settings,
                                 std::span<const TPictureItem> pictures);

// One cell of the preview page: its box and the picture's box in preview pixels, and the size
// the cell has on the real page in points.
struct PreviewCell : TCellBox
{
    int image = -1; // index into the request's pictures, -1 for a blank cell
    int pageCellWidth = 0;
    int pageCellHeight = 0;
    int rotation = 0;
};

// The preview page worked out from a request, all in preview pixels unless said otherwise.
struct TPreviewLayout
{
    int pageWidth = 0;      // pw
    int pageHeight = 0;     // ph
    double factor = 1.0;    // f: preview pixels per point
    int margin = 0;         // e, on all four sides
    int cellWidth = 0;      // cw, before the grid closes up
    int cellHeight = 0;     // ch
    int pageCellWidth = 0;  // PW, points
    int pageCellHeight = 0; // PH, points
    int rows = 1;
    int columns = 1;
    std::vector<PreviewCell> cells; // rows x columns, row-major, closed up and anchored

    // The page number "1": shown, its size and the top-left corner of its text.
    bool pageNumber = false;
    int numberSize = 0; // d
    int numberX = 0;
    int numberY = 0;

    const PreviewCell& Cell(int row, int column) const
    {
        return cells.at(static_cast<std::size_t>(row * columns + column));
    }
};

// Lays out the preview page: the page fitted into 500 x 500, the margin and cells worked out
// on the scaled page, each picture sized against its cell (a picture smaller than its cell on
// the real page keeps its real proportion to the cell, a larger one is fitted into it), the
// grid closed up and anchored as on a real page, and the page number's size and place. A
// picture without a recorded size and a cell without room stay blank. Rows and columns below
// 1 count as 1, a page side below 1 point as 1.
TPreviewLayout LayOutPreview(const TPreviewRequest& request);

// A window's place on its screen, in the screen's own coordinates or global ones alike.
struct TWindowRect
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct TWindowPlace
{
    int left = 0;
    int top = 0;
    friend bool operator==(const TWindowPlace&, const TWindowPlace&) = default;
};

// How a build places its layout preview beside the main window: to its right when more than
// `room` pixels are free there, else `step` pixels left of it when more than `room` pixels lie
// to its left, else `fromRight` pixels left of the screen area's right edge (0: at its left
// edge). The defaults are the current build's.
struct TPreviewPlaceRule
{
    int room = 569;
    int step = 570;
    int fromRight = 0;
};

// Where the layout preview opens beside the main window on the screen area that holds it, by
// the rule; always at the main window's top.
TWindowPlace PreviewWindowPlace(const TWindowRect& screenArea, const TWindowRect& mainWindow,
                                const TPreviewPlaceRule& rule = {});

} // namespace convert
