#pragma once

#include "convert/ConversionSettings.h"

#include <array>

namespace convert
{

struct TPageSize
{
    int width = 0; // points
    int height = 0;
    friend bool operator==(const TPageSize&, const TPageSize&) = default;
};

struct TPaperRow
{
    const char* name;
    int width; // points, portrait as stored
    int height;
};

// The named paper sizes in list order.
constexpr std::array<TPaperRow, kPaperRowCount> PaperSizeTable = {{
    {"A0", 2380, 3368},
    {"A1", 1684, 2380},
    {"A2", 1190, 1684},
    {"A3", 842, 1190},
    {"A4", 595, 842},
    {"A5", 421, 595},
    {"A6", 297, 421},
    {"B5", 501, 709},
    {"US Letter", 612, 792},
    {"US Legal", 612, 1008},
    {"US Ledger", 1224, 792},
    {"US Tabloid", 792, 1224},
}};

// Every place of the table holds a named size: a row cannot be counted and left out.
constexpr bool EveryPaperRowFilled()
{
    for (const TPaperRow& row : PaperSizeTable)
    {
        if (row.name == nullptr || row.name[0] == '\0' || row.width < kMinPageSide ||
            row.height < kMinPageSide || row.width > kMaxPageSide || row.height > kMaxPageSide)
            return false;
    }
    return true;
}
static_assert(EveryPaperRowFilled(), "a paper row is counted but not written in the table");

// Rounds to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
int RoundHalfEven(double value);

// The row's width and height, swapped for landscape. Throws std::out_of_range for a row
// outside the paper table.
TPageSize PaperPageSize(int row, bool landscape);

// The margin in points, rounded with halves to even: cm / 2.54 x 72.
int MarginInPoints(double marginCm);
// The doubled margin: the doubled exact value rounded once. Can differ from
// 2 x MarginInPoints by one.
int DoubledMargin(double marginCm);

// The page size shown for the picture-size choice: the first picture scaled by scale percent,
// plus the doubled margin; sides swapped for a quarter turn. 1 x 1 when there is no picture.
TPageSize FirstPicturePageSize(bool hasPicture, int pixelWidth, int pixelHeight, int rotation,
                               int scale, double marginCm);

// The page of one picture in the picture-size choice: its pixel size as points, swapped for a
// quarter turn. Neither scale nor margin enter it.
TPageSize PicturePageSize(int pixelWidth, int pixelHeight, int rotation);

// Fills the page width and height of the settings from the paper choice: a paper row gives its
// size (landscape applied), the custom choice gives the custom size kept within the size
// fields' range, the picture-size choice gives firstPicture (the first-picture page size).
void ApplyPaperChoice(ConversionSettings& settings, int customWidth, int customHeight,
                      TPageSize firstPicture = {1, 1});

// Whether the margin leaves at least 50 points of the reference side: the smaller custom side,
// the stored width of a paper row whatever the landscape setting; always true for the
// picture-size choice.
bool MarginFits(const ConversionSettings& settings);

} // namespace convert
