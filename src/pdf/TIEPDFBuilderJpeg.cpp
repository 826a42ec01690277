// JPEG files embedded as they stand: their bytes as the image's data, drawn turned by the
// content stream instead of by moving pixels.

#include "pdf/TIEPDFBuilder.h"

#include "imaging/TExifOrientation.h"

#include <array>
#include <stdexcept>
#include <utility>

namespace pdf
{

namespace
{

// For each orientation code, where a point of the stored picture lands in the drawn one, in
// coordinates about the centre with y downwards: (s, t) = (n[0] u + n[1] v, n[2] u + n[3] v).
constexpr std::array<std::array<int, 4>, 9> kPlacements = {{
    {1, 0, 0, 1},   // (no code 0)
    {1, 0, 0, 1},   // 1 as it is
    {-1, 0, 0, 1},  // 2 mirrored left-right
    {-1, 0, 0, -1}, // 3 half turn
    {1, 0, 0, -1},  // 4 mirrored top-bottom
    {0, 1, 1, 0},   // 5 mirrored about the main diagonal
    {0, -1, 1, 0},  // 6 quarter turn clockwise
    {0, -1, -1, 0}, // 7 mirrored about the other diagonal
    {0, 1, -1, 0},  // 8 quarter turn counter-clockwise
}};

} // namespace

void TIEPDFBuilder::OpOrientedScale(std::string& out, double width, double height, int orientation)
{
    if (orientation < 2 || orientation > 8)
    {
        OpScale(out, width, height);
        return;
    }
    const std::array<int, 4>& n = kPlacements[static_cast<std::size_t>(orientation)];
    // Image space has y upwards and the first row at the top: v = 1/2 - y, so the signs of
    // the terms in y and of the row of t turn over. Integer signs keep zeros positive.
    OpConcat(out, width * n[0], height * -n[2], width * -n[1], height * n[3]);
}

TEncodedImage TIEPDFBuilder::EncodeJpegFile(std::vector<std::uint8_t> bytes, int width, int height,
                                            imaging::TJpegColours colours, int orientation)
{
    if (bytes.empty() || width <= 0 || height <= 0)
        throw std::logic_error("EncodeJpegFile takes the bytes of a JPEG picture");
    if (orientation < 1 || orientation > 8)
        orientation = 1;
    TEncodedImage encoded;
    encoded.orientation = orientation;
    const bool swaps = imaging::TExifOrientation::SwapsSides(orientation);
    encoded.bitmapWidth = swaps ? height : width;
    encoded.bitmapHeight = swaps ? width : height;

    auto image = std::make_unique<TIEPDFStreamObject>();
    TIEPDFDictionaryObject& dict = image->Dict();
    dict.Insert(0, "Type", MakeName("XObject"));
    dict.Insert(1, "Subtype", MakeName("Image"));
    dict.Add("Filter", MakeName("DCTDecode"));
    const char* space = "DeviceRGB";
    if (colours == imaging::TJpegColours::Grey)
        space = "DeviceGray";
    else if (colours == imaging::TJpegColours::Cmyk ||
             colours == imaging::TJpegColours::CmykInverted)
        space = "DeviceCMYK";
    dict.Add("ColorSpace", MakeName(space));
    dict.Add("BitsPerComponent", MakeInteger(8));
    dict.Add("Width", MakeInteger(width));
    dict.Add("Height", MakeInteger(height));
    if (colours == imaging::TJpegColours::CmykInverted)
    {
        // The decoder hands out the inks as stored; the decode array turns them back.
        auto decode = std::make_unique<TIEPDFArrayObject>();
        for (int channel = 0; channel < 4; ++channel)
        {
            decode->Add(MakeInteger(1));
            decode->Add(MakeInteger(0));
        }
        dict.Add("Decode", std::move(decode));
    }
    image->AppendData(std::move(bytes));
    encoded.image = std::move(image);
    return encoded;
}

} // namespace pdf
