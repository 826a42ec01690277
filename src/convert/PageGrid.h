#pragma once

#include "imaging/TIEBitmap.h"
#include "pdf/TCompression.h"

#include <functional>
#include <string_view>
#include <vector>

namespace pdf
{
class TIEPDFBuilder;
}

namespace convert
{

// Where a cell and its picture sit on a page, without the picture itself (whole units from the
// top-left corner of the page, y downwards: points on a page, pixels in the layout preview). A
// placed size of 0 marks an empty cell.
struct TCellBox
{
    int cellX = 0;
    int cellY = 0;
    int cellWidth = 0;
    int cellHeight = 0;
    int placedX = 0;
    int placedY = 0;
    int placedWidth = 0;
    int placedHeight = 0;
};

// One cell of a page: its box and the picture placed in it.
struct PageCell : TCellBox
{
    imaging::TIEBitmap bitmap;
};

// The cells of one page, rows of columns.
struct PageGrid
{
    std::vector<std::vector<PageCell>> rows;

    int RowCount() const { return static_cast<int>(rows.size()); }
    int ColumnCount() const { return rows.empty() ? 0 : static_cast<int>(rows.front().size()); }
    // The k-th cell in row-major order.
    PageCell& Cell(int k) { return rows.at(Row(k)).at(Column(k)); }
    const PageCell& Cell(int k) const { return rows.at(Row(k)).at(Column(k)); }

private:
    std::size_t Row(int k) const { return static_cast<std::size_t>(k / ColumnCount()); }
    std::size_t Column(int k) const { return static_cast<std::size_t>(k % ColumnCount()); }
};

struct TGridShape
{
    int rows = 1;
    int columns = 1;
    friend bool operator==(const TGridShape&, const TGridShape&) = default;
};

// Rows and columns of a grid text such as "2 x 3" (or the translated "2行3..."): the number
// before the separator and the first digit after it; anything unreadable, or below 1, counts
// as 1, and a text without a separator ("None") is one cell.
TGridShape ParseMergeText(std::string_view text);

struct ConversionSettings;
// The grid of the pages the settings make: the grid text's, or one cell for the picture-size
// choice (each picture on a page of its own size).
TGridShape GridShapeOf(const ConversionSettings& settings);

// Frees the previous grid and builds rows x columns empty cells of equal size inside the
// margin (cell sizes truncated toward zero).
void StartPageGrid(PageGrid& grid, int pageWidth, int pageHeight, int marginPoints, int rows,
                   int columns);

// Shrinks width x height to fit the box, keeping the aspect ratio; never enlarges. Returns the
// factor used (1 when it already fits; 0 or less for a box without room).
double FitInside(int boxWidth, int boxHeight, int& width, int& height);

// Closes the rows and columns up around the pictures and moves the block to position p
// (0..8: column = p % 3, row = p / 3) within the grid area.
void PackAndAnchor(PageGrid& grid, int position);

// The same closing up and anchoring on cell geometry alone, for any grid of rows x columns
// boxes reached through cellAt(row, column); the page grid and the layout preview share it.
// The grid area is taken from the first cell before anything moves. Nothing happens for a
// grid without cells.
void PackAndAnchorBoxes(int rows, int columns, int position,
                        const std::function<TCellBox&(int row, int column)>& cellAt);

// One AddImage per placed picture, rows from the top, columns from the left.
void EmitPageImages(const PageGrid& grid, pdf::TIEPDFBuilder& builder,
                    pdf::TCompression compression);

// Frees every cell's bitmap and empties the grid.
void FreePageGrid(PageGrid& grid);

} // namespace convert
