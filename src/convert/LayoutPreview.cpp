#include "convert/LayoutPreview.h"

#include "convert/PageGeometry.h"

#include <algorithm>

namespace convert
{

namespace
{

// Centimetres to inches, and 72 points an inch for a margin given in tenths of a centimetre.
constexpr double kInchesPerCm = 0.3937007874015748;
constexpr double kPointsPerTenthInch = 7.2;

bool IsQuarterTurn(int rotation)
{
    const int turn = ((rotation % 360) + 360) % 360;
    return turn == 90 || turn == 270;
}

// The picture's size in preview pixels within its cell (a side may round to 0). False when
// the picture cannot be placed at all.
bool SizeInCell(const TPreviewLayout& layout, int w, int h, int& placedWidth, int& placedHeight)
{
    placedWidth = 0;
    placedHeight = 0;
    // An unreadable picture and a cell without room leave the cell blank: there is nothing to
    // scale, and a box of no size would give a negative or undefined picture size.
    if (w <= 0 || h <= 0 || layout.cellWidth <= 0 || layout.cellHeight <= 0)
        return false;
    if (w < layout.pageCellWidth && h < layout.pageCellHeight)
    {
        // Smaller than its cell on the real page: it keeps its real proportion to the cell.
        placedWidth =
            RoundHalfEven(static_cast<double>(static_cast<long long>(layout.cellWidth) * w) /
                          layout.pageCellWidth);
        placedHeight =
            RoundHalfEven(static_cast<double>(static_cast<long long>(layout.cellHeight) * h) /
                          layout.pageCellHeight);
        return true;
    }
    FitInside(layout.cellWidth, layout.cellHeight, w, h);
    placedWidth = w;
    placedHeight = h;
    return true;
}

} // namespace

TPreviewRequest PreviewRequestOf(const ConversionSettings& settings,
                                 std::span<const TPictureItem> pictures)
{
    TPreviewRequest request;
    const TGridShape shape = GridShapeOf(settings);
    request.rows = shape.rows;
    request.columns = shape.columns;
    request.position =
        settings.paperChoice == kPictureSizeChoice ? kCentrePosition : settings.position;
    request.marginTenths = RoundHalfEven(settings.margin * 10);
    request.pageNumbers = settings.pageNumbers;
    request.pageWidth = settings.pageWidth;
    request.pageHeight = settings.pageHeight;
    const std::size_t cells = static_cast<std::size_t>(shape.rows * shape.columns);
    request.pictures.assign(pictures.begin(),
                            pictures.begin() +
                                static_cast<std::ptrdiff_t>(std::min(cells, pictures.size())));
    return request;
}

TPreviewLayout LayOutPreview(const TPreviewRequest& request)
{
    TPreviewLayout layout;
    const int pageWidth = std::max(request.pageWidth, kMinPageSide);
    const int pageHeight = std::max(request.pageHeight, kMinPageSide);
    layout.rows = std::max(request.rows, 1);
    layout.columns = std::max(request.columns, 1);

    // The page at one pixel a point, or smaller so that neither side exceeds the box.
    layout.pageWidth = pageWidth;
    layout.pageHeight = pageHeight;
    layout.factor =
        FitInside(kPreviewPageBox, kPreviewPageBox, layout.pageWidth, layout.pageHeight);

    // The margin is scaled from its exact value in points and rounded once on the preview.
    const double marginPoints = request.marginTenths * kInchesPerCm * kPointsPerTenthInch;
    layout.margin = RoundHalfEven(marginPoints * layout.factor);
    layout.cellWidth = (layout.pageWidth - 2 * layout.margin) / layout.columns;
    layout.cellHeight = (layout.pageHeight - 2 * layout.margin) / layout.rows;
    // On the real page the cell is measured inside the doubled margin.
    const int doubledMargin = RoundHalfEven(2 * marginPoints);
    layout.pageCellWidth = (pageWidth - doubledMargin) / layout.columns;
    layout.pageCellHeight = (pageHeight - doubledMargin) / layout.rows;

    layout.cells.resize(static_cast<std::size_t>(layout.rows * layout.columns));
    for (int i = 0; i < layout.rows; ++i)
        for (int j = 0; j < layout.columns; ++j)
        {
            PreviewCell& cell = layout.cells[static_cast<std::size_t>(i * layout.columns + j)];
            cell.cellX = layout.margin + layout.cellWidth * j;
            cell.cellY = layout.margin + layout.cellHeight * i;
            cell.cellWidth = layout.cellWidth;
            cell.cellHeight = layout.cellHeight;
            cell.placedX = cell.cellX;
            cell.placedY = cell.cellY;
            cell.pageCellWidth = layout.pageCellWidth;
            cell.pageCellHeight = layout.pageCellHeight;
        }

    // The pictures fill the cells in row-major order; those beyond the grid are not shown.
    const int shown =
        std::min(static_cast<int>(request.pictures.size()), layout.rows * layout.columns);
    for (int k = 0; k < shown; ++k)
    {
        const TPictureItem& picture = request.pictures[static_cast<std::size_t>(k)];
        PreviewCell& cell = layout.cells[static_cast<std::size_t>(k)];
        const bool turned = IsQuarterTurn(picture.rotation);
        int placedWidth = 0;
        int placedHeight = 0;
        if (!SizeInCell(layout, turned ? picture.height : picture.width,
                        turned ? picture.width : picture.height, placedWidth, placedHeight))
            continue;
        // A side that rounds to 0 keeps the picture in the grid; it only draws nothing.
        cell.placedWidth = placedWidth;
        cell.placedHeight = placedHeight;
        cell.placedX = cell.cellX + (cell.cellWidth - placedWidth) / 2;
        cell.placedY = cell.cellY + (cell.cellHeight - placedHeight) / 2;
        cell.image = k;
        cell.rotation = picture.rotation;
    }

    PackAndAnchorBoxes(
        layout.rows, layout.columns, request.position,
        [&layout](int row, int column) -> TCellBox&
        { return layout.cells[static_cast<std::size_t>(row * layout.columns + column)]; });

    // The page number's size follows the preview's height, then the page's scale once more;
    // it stands 10 preview pixels above the bottom edge, from the middle of the page.
    layout.pageNumber = request.pageNumbers;
    const int baseSize =
        std::clamp(RoundHalfEven(18.0 * layout.pageHeight / 842), /*lo=*/8, /*hi=*/18);
    layout.numberSize =
        std::max(RoundHalfEven(static_cast<double>(baseSize) * layout.pageWidth / pageWidth), 2);
    layout.numberX = layout.pageWidth / 2;
    layout.numberY = layout.pageHeight - 10 - layout.numberSize;
    return layout;
}

TWindowPlace PreviewWindowPlace(const TWindowRect& screenArea, const TWindowRect& mainWindow,
                                const TPreviewPlaceRule& rule)
{
    TWindowPlace place;
    place.top = mainWindow.top;
    const int mainLeft = mainWindow.left - screenArea.left;
    const int roomRight = screenArea.width - mainLeft - mainWindow.width;
    if (roomRight > rule.room)
        place.left = mainWindow.left + mainWindow.width;
    else if (mainLeft > rule.room)
        place.left = mainWindow.left - rule.step;
    else if (rule.fromRight > 0)
        place.left = screenArea.left + screenArea.width - rule.fromRight;
    else
        place.left = screenArea.left;
    return place;
}

} // namespace convert
