#include "convert/PageGrid.h"

#include "convert/ConversionSettings.h"

#include "convert/PageGeometry.h"
#include "platform/TAscii.h"

#include <algorithm>
#include <charconv>

namespace convert
{

namespace
{

// The whole text as a decimal integer (an optional sign allowed), else the fallback.
int ParseIntOr(std::string_view text, int fallback)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return fallback;
    return value;
}

} // namespace

TGridShape ParseMergeText(std::string_view text)
{
    static constexpr std::string_view kRowSeparator = "\xE8\xA1\x8C"; // 行
    std::string_view separator = kRowSeparator;
    std::size_t at = text.find(separator);
    if (at == std::string_view::npos)
    {
        separator = "x";
        at = text.find(separator);
    }
    if (at == std::string_view::npos)
        return {};
    TGridShape shape;
    // Blanks and control characters at either end are not part of a number.
    shape.rows = ParseIntOr(platform::TrimControls(text.substr(0, at)), 1);
    const std::string_view after = platform::TrimControls(text.substr(at + separator.size()));
    if (!after.empty() && after.front() >= '0' && after.front() <= '9')
        shape.columns = after.front() - '0';
    // Counts below 1 can only come from a translated list; they give a single row or column.
    shape.rows = std::max(shape.rows, 1);
    shape.columns = std::max(shape.columns, 1);
    return shape;
}

TGridShape GridShapeOf(const ConversionSettings& settings)
{
    if (settings.paperChoice == kPictureSizeChoice)
        return {};
    return ParseMergeText(settings.merge);
}

void StartPageGrid(PageGrid& grid, int pageWidth, int pageHeight, int marginPoints, int rows,
                   int columns)
{
    FreePageGrid(grid);
    const int cellWidth = (pageWidth - 2 * marginPoints) / columns;
    const int cellHeight = (pageHeight - 2 * marginPoints) / rows;
    grid.rows.resize(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i)
    {
        auto& row = grid.rows[static_cast<std::size_t>(i)];
        row.resize(static_cast<std::size_t>(columns));
        for (int j = 0; j < columns; ++j)
        {
            PageCell& cell = row[static_cast<std::size_t>(j)];
            cell.cellX = marginPoints + cellWidth * j;
            cell.cellY = marginPoints + cellHeight * i;
            cell.cellWidth = cellWidth;
            cell.cellHeight = cellHeight;
            cell.placedX = cell.cellX;
            cell.placedY = cell.cellY;
            cell.placedWidth = 0;
            cell.placedHeight = 0;
        }
    }
}

double FitInside(int boxWidth, int boxHeight, int& width, int& height)
{
    if (boxWidth >= width && boxHeight >= height)
        return 1.0;
    const double factor =
        std::min(static_cast<double>(boxWidth) / width, static_cast<double>(boxHeight) / height);
    width = RoundHalfEven(width * factor);
    height = RoundHalfEven(height * factor);
    return factor;
}

void PackAndAnchor(PageGrid& grid, int position)
{
    if (grid.rows.empty() || grid.rows.front().empty())
        return;
    PackAndAnchorBoxes(
        grid.RowCount(), grid.ColumnCount(), position,
        [&grid](int row, int column) -> TCellBox&
        { return grid.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)]; });
}

namespace
{

// The fields of a box in one direction: across the page (x and width) or down it (y and
// height).
struct TBoxSides
{
    int TCellBox::*cellStart;
    int TCellBox::*cellLength;
    int TCellBox::*placedStart;
    int TCellBox::*placedLength;
};

constexpr TBoxSides kAcross{&TCellBox::cellX, &TCellBox::cellWidth, &TCellBox::placedX,
                            &TCellBox::placedWidth};
constexpr TBoxSides kDown{&TCellBox::cellY, &TCellBox::cellHeight, &TCellBox::placedY,
                          &TCellBox::placedHeight};

// Lines of cells (the rows down the page, or the columns across it) laid one after the other
// from start, each as long in that direction as its longest picture, each picture centred in
// its line. Returns where the last line ends.
int CloseUpLines(int lines, int cellsPerLine, int start, const TBoxSides& sides,
                 const std::function<TCellBox&(int line, int cell)>& cellAt)
{
    int at = start;
    for (int line = 0; line < lines; ++line)
    {
        int length = 0;
        for (int k = 0; k < cellsPerLine; ++k)
            length = std::max(length, cellAt(line, k).*sides.placedLength);
        for (int k = 0; k < cellsPerLine; ++k)
        {
            TCellBox& cell = cellAt(line, k);
            cell.*sides.cellStart = at;
            cell.*sides.cellLength = length;
            cell.*sides.placedStart = at + (length - cell.*sides.placedLength) / 2;
        }
        at += length;
    }
    return at;
}

} // namespace

void PackAndAnchorBoxes(int rows, int columns, int position,
                        const std::function<TCellBox&(int row, int column)>& cellAt)
{
    if (rows <= 0 || columns <= 0)
        return;
    const TCellBox& first = cellAt(0, 0);
    const int x0 = first.cellX;
    const int y0 = first.cellY;
    const int gridWidth = columns * first.cellWidth;
    const int gridHeight = rows * first.cellHeight;

    // Every row as high as its tallest picture, every column as wide as its widest, each
    // picture centred in its row's height and its column's width.
    const int y = CloseUpLines(rows, columns, y0, kDown, cellAt);
    const int x =
        CloseUpLines(columns, rows, x0, kAcross,
                     [&cellAt](int column, int row) -> TCellBox& { return cellAt(row, column); });

    // The block of pictures moves as a whole to the chosen anchor within the grid area.
    const int blockWidth = x - x0;
    const int blockHeight = y - y0;
    int dy = gridHeight - blockHeight;
    if (position >= 0 && position <= 2)
        dy = 0;
    else if (position >= 3 && position <= 5)
        dy = (gridHeight - blockHeight) / 2;
    int dx = gridWidth - blockWidth;
    if (position == 0 || position == 3 || position == 6)
        dx = 0;
    else if (position == 1 || position == 4 || position == 7)
        dx = (gridWidth - blockWidth) / 2;

    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
        {
            TCellBox& cell = cellAt(i, j);
            cell.cellX += dx;
            cell.placedX += dx;
            cell.cellY += dy;
            cell.placedY += dy;
        }
}

void FreePageGrid(PageGrid& grid)
{
    for (auto& row : grid.rows)
        for (PageCell& cell : row)
            cell.bitmap.FreeImage();
    grid.rows.clear();
}

} // namespace convert
