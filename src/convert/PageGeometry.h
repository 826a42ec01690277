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

// The first picture of the list as the picture-size choice reads it: its full pixel size,
// upright (0 x 0 when the list is empty or the size is not known), and its quarter turn (0, 90,
// 180, 270 counter-clockwise).
struct TFirstPicture
{
    TPageSize size;
    int rotation = 0;
};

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
