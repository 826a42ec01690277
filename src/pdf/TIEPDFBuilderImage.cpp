// Pictures on a page: the image XObject with its compression and soft mask, and its drawing.

#include "pdf/TIEPDFBuilder.h"

#include "imaging/TIEBitmap.h"
#include "pdf/TJpegEncoder.h"
#include "pdf/encoders/RunLengthEncode.h"
#include "pdf/encoders/TFaxEncoder.h"
#include "pdf/encoders/TLzwEncoder.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>

namespace pdf
{

namespace
{

// One 24-bit row (blue, green, red per pixel) as red, green, blue.
void BgrToRgb(const std::uint8_t* bgr, int width, std::uint8_t* rgb)
{
    for (int x = 0; x < width; ++x, bgr += 3, rgb += 3)
    {
        rgb[0] = bgr[2];
        rgb[1] = bgr[1];
        rgb[2] = bgr[0];
    }
}

// The rows of a bitmap as written uncompressed: 1-bit rows unchanged, 24-bit rows turned to
// red, green, blue.
void AppendRawRows(const imaging::TIEBitmap& bitmap, TIEPDFStreamObject& stream)
{
    if (bitmap.PixelFormat() == imaging::TPixelFormat::Bit1)
    {
        stream.AppendData(bitmap.Bits(), bitmap.RowBytes() * bitmap.Height());
        return;
    }
    std::vector<std::uint8_t> rgb(bitmap.RowBytes());
    for (int y = 0; y < bitmap.Height(); ++y)
    {
        BgrToRgb(bitmap.ScanLine(y), bitmap.Width(), rgb.data());
        stream.AppendData(rgb.data(), rgb.size());
    }
}

void AppendFaxRows(const imaging::TIEBitmap& bitmap, TFaxMode mode, TIEPDFStreamObject& stream)
{
    TFaxEncoder encoder(mode, bitmap.Width());
    std::vector<std::uint8_t> chunk;
    for (int y = 0; y < bitmap.Height(); ++y)
    {
        encoder.FaxEncodeRow(bitmap.ScanLine(y), chunk);
        if (chunk.size() >= 65536)
        {
            stream.AppendData(chunk.data(), chunk.size());
            chunk.clear();
        }
    }
    encoder.FaxFinish(chunk);
    stream.AppendData(chunk.data(), chunk.size());
}

void AppendLzwRows(const imaging::TIEBitmap& bitmap, TIEPDFStreamObject& stream)
{
    auto encoder = std::make_unique<TLzwEncoder>();
    const bool colour = bitmap.PixelFormat() == imaging::TPixelFormat::Rgb24;
    std::vector<std::uint8_t> rgb(colour ? bitmap.RowBytes() : 0);
    std::vector<std::uint8_t> chunk;
    for (int y = 0; y < bitmap.Height(); ++y)
    {
        const std::uint8_t* row = bitmap.ScanLine(y);
        if (colour)
        {
            BgrToRgb(row, bitmap.Width(), rgb.data());
            row = rgb.data();
        }
        encoder->LzwEncode(row, bitmap.RowBytes(), chunk);
        if (chunk.size() >= 65536)
        {
            stream.AppendData(chunk.data(), chunk.size());
            chunk.clear();
        }
    }
    encoder->LzwFinish(chunk);
    stream.AppendData(chunk.data(), chunk.size());
}

TObjectPtr MakeFaxParameters(int k, const imaging::TIEBitmap& bitmap)
{
    auto parms = std::make_unique<TIEPDFDictionaryObject>();
    parms->Add("K", MakeInteger(k));
    parms->Add("BlackIs1", MakeBoolean(true));
    parms->Add("Columns", MakeInteger(bitmap.Width()));
    parms->Add("Rows", MakeInteger(bitmap.Height()));
    parms->Add("EndOfLine", MakeBoolean(false));
    parms->Add("Uncompressed", MakeBoolean(true));
    parms->Add("EncodedByteAlign", MakeBoolean(false));
    parms->Add("EndOfBlock", MakeBoolean(false));
    return parms;
}

int ClampToInt(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

// One placed side: 0 takes the bitmap's side, -1 keeps the bitmap's aspect against the other
// placed side, other negative values count by their size; results below 1 become 1.
long long ResolveSide(long long side, long long otherSide, long long bitmapSide,
                      long long bitmapOtherSide)
{
    if (side == -1)
        side = bitmapSide * otherSide / bitmapOtherSide;
    else if (side == 0)
        side = bitmapSide;
    else if (side < 0)
        side = -side;
    return std::max(side, 1LL);
}

// The placed size, the width first and the height against it. Both negative are used as they
// stand.
void ResolveSize(int& width, int& height, long long bitmapWidth, long long bitmapHeight)
{
    if (width < 0 && height < 0)
        return;
    const long long w = ResolveSide(width, height, bitmapWidth, bitmapHeight);
    const long long h = ResolveSide(height, w, bitmapHeight, bitmapWidth);
    width = ClampToInt(w);
    height = ClampToInt(h);
}

// The alpha channel as an 8-bit grey image. Beside a JPEG, which holds the colours already
// laid over white, Matte tells the reader so, and it takes the white back out before applying
// the mask; without it the mask would be applied twice and half-transparent parts would come
// out too light.
std::unique_ptr<TIEPDFStreamObject> MakeSoftMask(const imaging::TIEBitmap& bitmap, bool besideJpeg)
{
    auto mask = std::make_unique<TIEPDFStreamObject>();
    TIEPDFDictionaryObject& maskDict = mask->Dict();
    maskDict.Add("Type", MakeName("XObject"));
    maskDict.Add("Subtype", MakeName("Image"));
    maskDict.Add("ColorSpace", MakeName("DeviceGray"));
    maskDict.Add("BitsPerComponent", MakeInteger(8));
    maskDict.Add("Width", MakeInteger(bitmap.Width()));
    maskDict.Add("Height", MakeInteger(bitmap.Height()));
    if (besideJpeg)
    {
        auto matte = std::make_unique<TIEPDFArrayObject>();
        for (int channel = 0; channel < 3; ++channel)
            matte->Add(MakeInteger(1));
        maskDict.Add("Matte", std::move(matte));
    }
    for (int row = 0; row < bitmap.Height(); ++row)
        mask->AppendData(bitmap.AlphaScanLine(row), static_cast<std::size_t>(bitmap.Width()));
    return mask;
}

// 1-bit rows: run-length, fax (group 4 or two-dimensional group 3), LZW or uncompressed.
void EncodeBilevelRows(const imaging::TIEBitmap& bitmap, TCompression compression,
                       TIEPDFStreamObject& image)
{
    TIEPDFDictionaryObject& dict = image.Dict();
    switch (compression)
    {
    case TCompression::Rle:
    {
        const std::vector<std::uint8_t> packed =
            RunLengthEncode(bitmap.Bits(), bitmap.RowBytes() * bitmap.Height());
        image.AppendData(packed.data(), packed.size());
        auto filter = std::make_unique<TIEPDFArrayObject>();
        filter->Add(MakeName("RunLengthDecode"));
        dict.Add("Filter", std::move(filter));
        break;
    }
    case TCompression::G4:
    case TCompression::G3:
    {
        const bool group4 = compression == TCompression::G4;
        AppendFaxRows(bitmap, group4 ? TFaxMode::Group4 : TFaxMode::Group3TwoD, image);
        dict.Add("Filter", MakeName("CCITTFaxDecode"));
        dict.Add("DecodeParms", MakeFaxParameters(group4 ? -1 : 1, bitmap));
        break;
    }
    case TCompression::Lzw:
        AppendLzwRows(bitmap, image);
        dict.Add("Filter", MakeName("LZWDecode"));
        break;
    default:
        AppendRawRows(bitmap, image);
        break;
    }
}

// 24-bit rows: JPEG, LZW or uncompressed.
void EncodeColourRows(const imaging::TIEBitmap& bitmap, TCompression compression,
                      TIEPDFStreamObject& image)
{
    TIEPDFDictionaryObject& dict = image.Dict();
    if (compression == TCompression::Jpeg)
    {
        const std::vector<std::uint8_t> jpeg = TJpegEncoder::Encode(bitmap);
        image.AppendData(jpeg.data(), jpeg.size());
        dict.Add("Filter", MakeName("DCTDecode"));
    }
    else if (compression == TCompression::Lzw)
    {
        AppendLzwRows(bitmap, image);
        dict.Add("Filter", MakeName("LZWDecode"));
    }
    else
    {
        // Run-length and fax coding are for black and white only: colour stays uncompressed.
        AppendRawRows(bitmap, image);
    }
}

} // namespace

void TIEPDFBuilder::AddImage(int width, int height, double x, double y,
                             const imaging::TIEBitmap& bitmap, double angle, double opacity,
                             TCompression compression)
{
    AddEncodedImage(width, height, x, y, EncodeImage(bitmap, compression), angle, opacity);
}

TEncodedImage TIEPDFBuilder::EncodeImage(const imaging::TIEBitmap& bitmap, TCompression compression)
{
    const imaging::TPixelFormat format = bitmap.PixelFormat();
    if ((format != imaging::TPixelFormat::Bit1 && format != imaging::TPixelFormat::Rgb24) ||
        bitmap.IsEmpty())
        throw std::logic_error("AddImage takes a non-empty 1-bit or 24-bit bitmap");
    if (IndexOfCompression(compression) >= kCompressionCount)
        throw std::logic_error("AddImage takes a compression of 0 to 5");
    const bool oneBit = format == imaging::TPixelFormat::Bit1;
    if (oneBit && compression == TCompression::Jpeg)
        compression = TCompression::G3;

    TEncodedImage encoded;
    encoded.bitmapWidth = bitmap.Width();
    encoded.bitmapHeight = bitmap.Height();
    if (bitmap.HasAlphaChannel() && !oneBit)
        encoded.softMask = MakeSoftMask(bitmap, compression == TCompression::Jpeg);

    auto image = std::make_unique<TIEPDFStreamObject>();
    if (oneBit)
        EncodeBilevelRows(bitmap, compression, *image);
    else
        EncodeColourRows(bitmap, compression, *image);
    TIEPDFDictionaryObject& dict = image->Dict();
    dict.Add("ColorSpace", MakeName(oneBit ? "DeviceGray" : "DeviceRGB"));
    dict.Add("BitsPerComponent", MakeInteger(oneBit ? 1 : 8));
    dict.Insert(0, "Type", MakeName("XObject"));
    dict.Insert(1, "Subtype", MakeName("Image"));
    dict.Add("Width", MakeInteger(bitmap.Width()));
    dict.Add("Height", MakeInteger(bitmap.Height()));
    encoded.image = std::move(image);
    return encoded;
}

void TIEPDFBuilder::AddEncodedImage(int width, int height, double x, double y,
                                    TEncodedImage encoded, double angle, double opacity)
{
    if (PageCount() == 0)
        throw std::logic_error("AddImage needs a page to draw on");
    if (!encoded.image)
        throw std::logic_error("AddEncodedImage takes an encoded image");
    // The soft mask comes first, so that it takes the lower object number and list position.
    std::int32_t softMaskNumber = 0;
    if (encoded.softMask)
    {
        softMaskNumber = RegisterObject(*encoded.softMask);
        const std::size_t maskPosition = AppendImageStream(std::move(encoded.softMask));
        SpoolImageStream(maskPosition);
    }
    if (softMaskNumber != 0)
        encoded.image->Dict().Add("SMask", MakeRef(softMaskNumber));

    const std::int32_t imageNumber = RegisterObject(*encoded.image);
    const std::size_t position = AppendImageStream(std::move(encoded.image));
    SpoolImageStream(position);
    const std::string name = "lm" + std::to_string(position);

    // Drawn about the centre of the box: move there, turn, stretch the unit square to the box
    // and centre it on the origin.
    ResolveSize(width, height, encoded.bitmapWidth, encoded.bitmapHeight);
    std::string content;
    OpSave(content);
    OpTranslate(content, x + width / 2.0, FlipY(y) - height / 2.0);
    OpRotate(content, angle);
    if (encoded.orientation == 1)
        OpScale(content, width, height);
    else
        OpOrientedScale(content, width, height, encoded.orientation);
    OpTranslate(content, -0.5, -0.5);
    OpFillAlpha(content, opacity);
    OpDrawXObject(content, name);
    OpRestore(content);
    AppendToPage(CurrentPage(), content);

    XObjectResources().Add(name, MakeRef(imageNumber));
}

} // namespace pdf
