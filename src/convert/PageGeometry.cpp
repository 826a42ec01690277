/*
 * Works out page sizes and margins in points for the conversion settings. Every size that ends up
 * as an integer goes through RoundHalfEven, so paper rows, margins and the picture-size choice all
 * round the same way. ApplyPaperChoice writes the chosen size into the settings, and MarginFits
 * checks the margin against a reference side of the choice.
 */
#include "convert/PageGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

namespace convert
{

namespace
{

constexpr double kInchesPerCm = 0.3937007874015748;
constexpr double kPointsPerInch = 72;

// Any rotation other than 0 or 180 counts as a quarter turn, so 90, 270 and any other value swap
// the sides.
bool IsQuarterTurn(int rotation)
{
    return rotation != 0 && rotation != 180;
}

} // namespace

int RoundHalfEven(double value)
{
    // Out-of-range values saturate instead of overflowing the conversion.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    // Worked: 2.5 gives 2, 3.5 gives 4, and -2.5 gives -2, because fmod(-3, 2) is -1, not 0.
    const double lower = std::floor(value);
    const double fraction = value - lower;
    double result = lower;
    if (fraction > 0.5)
        result = lower + 1;
    else if (fraction == 0.5)
        result = std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
    return static_cast<int>(result);
}

TPageSize PaperPageSize(int row, bool landscape)
{
    if (row < 0 || row >= kPaperRowCount)
        throw std::out_of_range("paper row " + std::to_string(row) + " is not in the table");
    const TPaperRow& paper = PaperSizeTable[static_cast<std::size_t>(row)];
    if (landscape)
        return {paper.height, paper.width};
    return {paper.width, paper.height};
}

int MarginInPoints(double marginCm)
{
    // Worked: 1 cm is 28.35 points, which rounds to 28.
    return RoundHalfEven(marginCm * kInchesPerCm * kPointsPerInch);
}

int DoubledMargin(double marginCm)
{
    // Worked: 0.3 cm is 8.504 points, so MarginInPoints gives 9, but doubled it is 17.008, which
    // rounds to 17, not 18.
    return RoundHalfEven(marginCm * kInchesPerCm * kPointsPerInch * 2);
}

TPageSize FirstPicturePageSize(bool hasPicture, int pixelWidth, int pixelHeight, int rotation,
                               int scale, double marginCm)
{
    if (!hasPicture)
        return {1, 1};
    const int doubled = DoubledMargin(marginCm);
    // Integer products first, then a real division, as the size fields show it.
    const long long scaledWidth = static_cast<long long>(pixelWidth) * scale;
    const long long scaledHeight = static_cast<long long>(pixelHeight) * scale;
    TPageSize size{doubled + RoundHalfEven(static_cast<double>(scaledWidth) / 100),
                   doubled + RoundHalfEven(static_cast<double>(scaledHeight) / 100)};
    if (IsQuarterTurn(rotation))
        std::swap(size.width, size.height);
    return size;
}

TPageSize PicturePageSize(int pixelWidth, int pixelHeight, int rotation)
{
    if (IsQuarterTurn(rotation))
        return {pixelHeight, pixelWidth};
    return {pixelWidth, pixelHeight};
}

void ApplyPaperChoice(ConversionSettings& settings, int customWidth, int customHeight,
                      TPageSize firstPicture)
{
    TPageSize size;
    // A paper index outside the table that is neither special choice throws from PaperPageSize.
    // The settings are then left unchanged.
    if (settings.paperChoice == kCustomChoice)
        size = {std::clamp(customWidth, kMinPageSide, kMaxPageSide),
                std::clamp(customHeight, kMinPageSide, kMaxPageSide)};
    else if (settings.paperChoice == kPictureSizeChoice)
        size = firstPicture;
    else
        size = PaperPageSize(settings.paperChoice, settings.landscape);
    settings.pageWidth = size.width;
    settings.pageHeight = size.height;
}

bool MarginFits(const ConversionSettings& settings)
{
    int referenceSide = 0;
    // This page is the picture plus the doubled margin, so the margin never takes room from the
    // picture.
    if (settings.paperChoice == kPictureSizeChoice)
        return true;
    if (settings.paperChoice == kCustomChoice)
        referenceSide = std::min(settings.pageWidth, settings.pageHeight);
    else
        referenceSide = PaperPageSize(settings.paperChoice, false).width;
    return referenceSide - DoubledMargin(settings.margin) >= 50;
}

} // namespace convert
