/*
 * Writes the pictures the tests read: JPEG through libjpeg with the encoder choices of
 * TJpegOptions, PNG through libpng's full and simplified interfaces, and multi-page TIFF in strips
 * or tiles. Generators supply solid colours, a seeded noisy gradient, a black frame on a bilevel
 * page, and four coloured quadrants stored as each orientation code would store them. The checkers
 * compare decoded bitmaps with expected colours within a tolerance, so lossy coding can pass;
 * StoredQuadrants, QuadrantPixels and ExpectQuadrants together test orientation handling end to
 * end.
 */
#include "support/TestPictures.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

namespace testsupport
{

namespace
{

constexpr TRgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};

struct TFileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Interleaved r, g, b pixels of one colour.
std::vector<std::uint8_t> SolidPixels(int width, int height, TRgb colour)
{
    // Allocates width × height × 3 bytes, so a 2 x 2 picture is 12 bytes.
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0; i < rgb.size(); i += 3)
    {
        rgb[i] = static_cast<std::uint8_t>(colour.r);
        rgb[i + 1] = static_cast<std::uint8_t>(colour.g);
        rgb[i + 2] = static_cast<std::uint8_t>(colour.b);
    }
    return rgb;
}

} // namespace

void WriteJpeg(const std::filesystem::path& path, int width, int height, int components,
               const std::vector<std::uint8_t>& pixels, const TJpegOptions& options)
{
    std::unique_ptr<std::FILE, TFileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file)
        throw std::runtime_error("cannot create " + path.string());
    // libjpeg's standard error handler ends the process instead of returning, so no call below is
    // checked.
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file.get());
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    // in_color_space must be set before jpeg_set_defaults, which derives the stored colour space
    // from it: 1 component is grey, 3 RGB, any other count CMYK.
    cinfo.input_components = components;
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    // These overrides follow jpeg_set_defaults, which would reset them: four components are stored
    // as YCCK or CMYK, three can skip YCbCr when storeRgb is set, and both choose whether an Adobe
    // marker is written.
    if (components == 4)
    {
        jpeg_set_colorspace(&cinfo, options.ycck ? JCS_YCCK : JCS_CMYK);
        cinfo.write_Adobe_marker = options.adobeMarker ? TRUE : FALSE;
    }
    if (components == 3 && options.storeRgb)
    {
        jpeg_set_colorspace(&cinfo, JCS_RGB);
        cinfo.write_Adobe_marker = options.adobeMarker ? TRUE : FALSE;
    }
    cinfo.restart_interval = static_cast<unsigned>(options.restartInterval);
    // A negative jfifMarker keeps libjpeg's default; 1 forces the JFIF header, any other value
    // suppresses it.
    if (options.jfifMarker >= 0)
        cinfo.write_JFIF_header = options.jfifMarker == 1 ? TRUE : FALSE;
    cinfo.arith_code = options.arithmetic ? TRUE : FALSE;
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    // Setting every sampling factor to 1 must come after the colour-space calls, which rewrite
    // comp_info.
    if (!options.chromaSubsampling)
        for (int c = 0; c < cinfo.num_components; ++c)
        {
            cinfo.comp_info[c].h_samp_factor = 1;
            cinfo.comp_info[c].v_samp_factor = 1;
        }
    if (options.progressive)
        jpeg_simple_progression(&cinfo);
    // A custom scan script replaces the progressive one; libjpeg keeps only the pointer, so the
    // scans must stay alive until compression ends.
    if (!options.scans.empty())
    {
        cinfo.scan_info = options.scans.data();
        cinfo.num_scans = static_cast<int>(options.scans.size());
    }
    jpeg_start_compress(&cinfo, TRUE);
    // The APP1 marker can only go between jpeg_start_compress and the first scanline.
    if (!options.app1.empty())
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, options.app1.data(),
                          static_cast<unsigned>(options.app1.size()));
    // pixels is read as packed rows of width × components bytes, so it must hold height such rows.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * components;
    while (cinfo.next_scanline < cinfo.image_height)
    {
        JSAMPROW row = const_cast<std::uint8_t*>(pixels.data()) + cinfo.next_scanline * rowBytes;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
}

void WriteSolidJpeg(const std::filesystem::path& path, int width, int height, TRgb colour)
{
    TJpegOptions options;
    options.chromaSubsampling = true;
    WriteJpeg(path, width, height, 3, SolidPixels(width, height, colour), options);
}

// The same solid picture as WriteSolidJpeg plus the APP1 block below, with the orientation cast
// into one byte of it.
void WriteSolidJpegWithOrientation(const std::filesystem::path& path, int width, int height,
                                   TRgb colour, int orientation)
{
    TJpegOptions options;
    options.chromaSubsampling = true;
    // "Exif\0\0", a little-endian TIFF header and one directory entry: Orientation.
    options.app1 = {'E', 'x',  'i',  'f', 0,
                    0,   'I',  'I',  42,  0,
                    8,   0,    0,    0,   1,
                    0,   0x12, 0x01, 3,   0,
                    1,   0,    0,    0,   static_cast<std::uint8_t>(orientation),
                    0,   0,    0,    0,   0,
                    0,   0};
    WriteJpeg(path, width, height, 3, SolidPixels(width, height, colour), options);
}

void WritePhotoJpeg(const std::filesystem::path& path, int width, int height, unsigned seed,
                    int quality)
{
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    unsigned state = seed * 2654435761u + 1;
    std::size_t i = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            // A linear congruential step per pixel; its top four bits give noise from -8 to 7,
            // added to red and green only.
            state = state * 1664525u + 1013904223u;
            const int noise = static_cast<int>(state >> 28) - 8;
            // Red rises from 60 left to right, green from 40 downwards, and blue falls along the
            // diagonal from 200 with 30 added on alternate 40-pixel squares, so at (40, 0) blue is
            // 200 - 4800 / (width + height) + 30; clamping keeps all three in 0 to 255.
            const int r = 60 + 150 * x / width + noise;
            const int g = 40 + 170 * y / height + noise;
            const int b = 200 - 120 * (x + y) / (width + height) + ((x / 40 + y / 40) % 2) * 30;
            rgb[i++] = static_cast<std::uint8_t>(std::clamp(r, 0, 255));
            rgb[i++] = static_cast<std::uint8_t>(std::clamp(g, 0, 255));
            rgb[i++] = static_cast<std::uint8_t>(std::clamp(b, 0, 255));
        }
    TJpegOptions options;
    options.quality = quality;
    options.chromaSubsampling = true;
    WriteJpeg(path, width, height, 3, rgb, options);
}

std::vector<std::uint8_t> ExifWithOrientation(int orientation, bool bigEndian)
{
    // u16 writes in the chosen byte order, u32 as two halves with the high one first in
    // big-endian: 0x0112 becomes 01 12 big-endian, 12 01 little-endian.
    auto u16 = [bigEndian](std::vector<std::uint8_t>& v, unsigned value)
    {
        if (bigEndian)
            v.insert(v.end(),
                     {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)});
        else
            v.insert(v.end(),
                     {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)});
    };
    auto u32 = [&u16, bigEndian](std::vector<std::uint8_t>& v, unsigned value)
    {
        if (bigEndian)
        {
            u16(v, value >> 16);
            u16(v, value & 0xFFFF);
        }
        else
        {
            u16(v, value & 0xFFFF);
            u16(v, value >> 16);
        }
    };
    // The byte-order mark, 42 and offset 8 make up the 8-byte TIFF header, so the directory
    // follows immediately.
    std::vector<std::uint8_t> exif = {'E', 'x', 'i', 'f', 0, 0};
    if (bigEndian)
        exif.insert(exif.end(), {'M', 'M'});
    else
        exif.insert(exif.end(), {'I', 'I'});
    u16(exif, 42);
    u32(exif, 8);
    u16(exif, 2);      // two entries: one before the orientation, so it must be searched
    u16(exif, 0x010F); // Make, ASCII, 4 bytes in place
    u16(exif, 2);
    u32(exif, 4);
    exif.insert(exif.end(), {'A', 'c', 'm', 0});
    u16(exif, 0x0112); // Orientation, SHORT, 1
    u16(exif, 3);
    u32(exif, 1);
    // The SHORT fills the first two bytes of the four-byte value field and 0 pads the rest; the
    // whole block is 44 bytes.
    u16(exif, static_cast<unsigned>(orientation));
    u16(exif, 0);
    u32(exif, 0); // no next directory
    return exif;
}

void WritePng(const std::filesystem::path& path, const TPngPicture& picture)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        throw std::runtime_error("cannot write " + path.string());
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by longjmp back here, and the process aborts without cleanup.
    if (setjmp(png_jmpbuf(png)))
        std::abort(); // a broken test picture; nothing sensible to go on with
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture.width),
                 static_cast<png_uint_32>(picture.height), picture.bitDepth, picture.colorType,
                 picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Flat palette bytes are grouped into triples; a trailing partial triple is ignored and an
    // empty palette writes no PLTE chunk.
    std::vector<png_color> palette;
    for (std::size_t i = 0; i + 2 < picture.palette.size(); i += 3)
        palette.push_back({picture.palette[i], picture.palette[i + 1], picture.palette[i + 2]});
    if (!palette.empty())
        png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    // At most one transparency form is written, in this priority: palette alpha, grey key, RGB
    // key; a negative grey or red value means unset.
    png_color_16 trns{};
    if (!picture.paletteAlpha.empty())
        png_set_tRNS(png, info, picture.paletteAlpha.data(),
                     static_cast<int>(picture.paletteAlpha.size()), nullptr);
    else if (picture.trnsGrey >= 0)
    {
        trns.gray = static_cast<png_uint_16>(picture.trnsGrey);
        png_set_tRNS(png, info, nullptr, 0, &trns);
    }
    else if (picture.trnsRgb[0] >= 0)
    {
        trns.red = static_cast<png_uint_16>(picture.trnsRgb[0]);
        trns.green = static_cast<png_uint_16>(picture.trnsRgb[1]);
        trns.blue = static_cast<png_uint_16>(picture.trnsRgb[2]);
        png_set_tRNS(png, info, nullptr, 0, &trns);
    }
    png_write_info(png, info);
    // Row length is derived from the buffer, so rows must hold exactly height equal rows already
    // packed for the bit depth and colour type.
    const std::size_t rowBytes = picture.rows.size() / static_cast<std::size_t>(picture.height);
    std::vector<png_bytep> rows;
    for (int y = 0; y < picture.height; ++y)
        rows.push_back(const_cast<std::uint8_t*>(picture.rows.data()) + y * rowBytes);
    png_write_image(png, rows.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
}

void WriteSolidPng(const std::filesystem::path& path, int width, int height, TRgb colour,
                   std::uint8_t alpha)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    // Alpha 255 gives 3-channel RGB, any other value RGBA with that alpha everywhere. Stride 0
    // lets libpng derive it, so 2 pixels with alpha 128 make 8-byte rows.
    image.format = alpha == 255 ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
    const int channels = alpha == 255 ? 3 : 4;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * channels);
    for (std::size_t i = 0; i < pixels.size(); i += static_cast<std::size_t>(channels))
    {
        pixels[i] = static_cast<std::uint8_t>(colour.r);
        pixels[i + 1] = static_cast<std::uint8_t>(colour.g);
        pixels[i + 2] = static_cast<std::uint8_t>(colour.b);
        if (channels == 4)
            pixels[i + 3] = alpha;
    }
    if (!png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr))
        throw std::runtime_error("cannot write " + path.string() + ": " + image.message);
}

void WriteTiff(const std::filesystem::path& path, const std::vector<TTiffPage>& pages)
{
    std::unique_ptr<TIFF, void (*)(TIFF*)> file(TIFFOpen(path.c_str(), "w"), TIFFClose);
    if (!file)
        throw std::runtime_error("cannot create " + path.string());
    TIFF* tif = file.get();
    // Each page sets its tags afresh and ends with TIFFWriteDirectory, which closes that directory
    // and starts the next; TIFFClose runs on scope exit, including when a write throws.
    for (const TTiffPage& page : pages)
    {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(page.width));
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(page.height));
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(page.bitsPerSample));
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL,
                     static_cast<std::uint16_t>(page.samplesPerPixel));
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, static_cast<std::uint16_t>(page.photometric));
        TIFFSetField(tif, TIFFTAG_COMPRESSION, static_cast<std::uint16_t>(page.compression));
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        if (page.orientation > 0)
            TIFFSetField(tif, TIFFTAG_ORIENTATION, static_cast<std::uint16_t>(page.orientation));
        if (!page.extraSamples.empty())
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES,
                         static_cast<std::uint16_t>(page.extraSamples.size()),
                         page.extraSamples.data());
        if (!page.colormap.empty())
        {
            // The flat colormap is split into equal thirds: reds, greens, blues.
            const std::size_t n = page.colormap.size() / 3;
            TIFFSetField(tif, TIFFTAG_COLORMAP, page.colormap.data(), page.colormap.data() + n,
                         page.colormap.data() + 2 * n);
        }
        if (page.photometric == PHOTOMETRIC_SEPARATED)
            TIFFSetField(tif, TIFFTAG_INKSET, INKSET_CMYK);
        if (pages.size() > 1)
            TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        // Bits per row round up to whole bytes: 10 one-bit pixels take 2.
        const std::size_t rowBytes =
            (static_cast<std::size_t>(page.width) * page.bitsPerSample * page.samplesPerPixel + 7) /
            8;
        // Tiles are square. Each is cleared, then filled from the source rows, starting at column
        // tx's byte and cut at the row's end; rows past the height stay zero. With 16-pixel tiles
        // of 24-bit pixels, tileRowBytes is 48 and the tile at tx = 16 copies from byte 48.
        if (page.tileSize > 0)
        {
            TIFFSetField(tif, TIFFTAG_TILEWIDTH, static_cast<std::uint32_t>(page.tileSize));
            TIFFSetField(tif, TIFFTAG_TILELENGTH, static_cast<std::uint32_t>(page.tileSize));
            const std::size_t pixelBits =
                static_cast<std::size_t>(page.bitsPerSample) * page.samplesPerPixel;
            const std::size_t tileRowBytes = (page.tileSize * pixelBits + 7) / 8;
            std::vector<std::uint8_t> tile(tileRowBytes * page.tileSize);
            for (int ty = 0; ty < page.height; ty += page.tileSize)
                for (int tx = 0; tx < page.width; tx += page.tileSize)
                {
                    std::fill(tile.begin(), tile.end(), 0);
                    for (int r = 0; r < page.tileSize && ty + r < page.height; ++r)
                    {
                        const std::size_t offset = tx * pixelBits / 8;
                        const std::size_t bytes = std::min(tileRowBytes, rowBytes - offset);
                        std::copy_n(page.rows.data() + (ty + r) * rowBytes + offset, bytes,
                                    tile.data() + r * tileRowBytes);
                    }
                    if (TIFFWriteTile(tif, tile.data(), static_cast<std::uint32_t>(tx),
                                      static_cast<std::uint32_t>(ty), 0, 0) < 0)
                        throw std::runtime_error("cannot write " + path.string());
                }
        }
        else
        {
            // Strips hold rowsPerStrip rows, or libtiff's default size when that value is not
            // positive.
            TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP,
                         page.rowsPerStrip > 0 ? static_cast<std::uint32_t>(page.rowsPerStrip)
                                               : TIFFDefaultStripSize(tif, 0));
            for (int y = 0; y < page.height; ++y)
                if (TIFFWriteScanline(tif,
                                      const_cast<std::uint8_t*>(page.rows.data()) + y * rowBytes,
                                      static_cast<std::uint32_t>(y), 0) < 0)
                    throw std::runtime_error("cannot write " + path.string());
        }
        TIFFWriteDirectory(tif);
    }
}

// Keeps TTiffPage's defaults for samples and compression, fills the rows as 3-byte pixels, uses
// one strip, and omits the orientation tag.
TTiffPage SolidTiffPage(int width, int height, TRgb colour)
{
    TTiffPage page;
    page.width = width;
    page.height = height;
    page.orientation = 0;
    page.rowsPerStrip = height;
    page.rows = SolidPixels(width, height, colour);
    return page;
}

// Bits are packed most significant first and every border pixel is set, giving a one-pixel frame;
// for width 10 a row is 2 bytes and x = 9 sets 0x40 in byte 1.
TTiffPage FramedBilevelTiffPage(int width, int height)
{
    TTiffPage page;
    page.width = width;
    page.height = height;
    page.bitsPerSample = 1;
    page.samplesPerPixel = 1;
    page.photometric = PHOTOMETRIC_MINISWHITE; // a set bit is black
    page.compression = COMPRESSION_CCITTFAX4;
    page.orientation = 0;
    page.rowsPerStrip = height;
    const std::size_t rowBytes = static_cast<std::size_t>((width + 7) / 8);
    page.rows.assign(rowBytes * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (y == 0 || y == height - 1 || x == 0 || x == width - 1)
                page.rows[static_cast<std::size_t>(y) * rowBytes +
                          static_cast<std::size_t>(x / 8)] |=
                    static_cast<std::uint8_t>(0x80u >> (x % 8));
    return page;
}

TRgb PixelAt(const imaging::TIEBitmap& bitmap, int x, int y)
{
    // One-bit bitmaps give pure black or white; other bitmaps are read as 3 bytes per pixel, taken
    // in reverse order as red, green, blue.
    if (bitmap.PixelFormat() == imaging::TPixelFormat::Bit1)
    {
        const int v = bitmap.IsWhite(x, y) ? 255 : 0;
        return {v, v, v};
    }
    const std::uint8_t* p = bitmap.ScanLine(y) + static_cast<std::size_t>(x) * 3;
    return {p[2], p[1], p[0]};
}

bool Near(const TRgb& a, const TRgb& b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// Like Near, but on a raw pixel already in r, g, b order, unlike the scan lines PixelAt reads.
bool NearColour(const std::uint8_t* pixel, TRgb colour, int tolerance)
{
    return std::abs(pixel[0] - colour.r) <= tolerance &&
           std::abs(pixel[1] - colour.g) <= tolerance && std::abs(pixel[2] - colour.b) <= tolerance;
}

TStoredQuadrants StoredQuadrants(int orientation)
{
    // Worked out by hand from the meaning of each code, not from the code under test.
    switch (orientation)
    {
    case 2: // stored mirrored
        return {64, 32, kGreen, kRed, kWhite, kBlue};
    case 3: // stored upside down
        return {64, 32, kWhite, kBlue, kGreen, kRed};
    case 4: // stored flipped
        return {64, 32, kBlue, kWhite, kRed, kGreen};
    case 5: // stored transposed
        return {32, 64, kRed, kBlue, kGreen, kWhite};
    case 6: // stored a quarter turn counter-clockwise; shown turned clockwise
        return {32, 64, kGreen, kWhite, kRed, kBlue};
    case 7: // stored transversed
        return {32, 64, kWhite, kGreen, kBlue, kRed};
    case 8: // stored a quarter turn clockwise; shown turned counter-clockwise
        return {32, 64, kBlue, kRed, kWhite, kGreen};
    default:
        return {64, 32, kRed, kGreen, kBlue, kWhite};
    }
}

std::vector<std::uint8_t> QuadrantPixels(const TStoredQuadrants& layout)
{
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < layout.height; ++y)
        for (int x = 0; x < layout.width; ++x)
        {
            // Integer halves pick the quadrant: at 64 x 32, columns 32 to 63 are right and rows 16
            // to 31 bottom. The output is interleaved r, g, b, as WriteJpeg takes for 3
            // components.
            const bool right = x >= layout.width / 2;
            const bool bottom = y >= layout.height / 2;
            const TRgb& c = bottom ? (right ? layout.bottomRight : layout.bottomLeft)
                                   : (right ? layout.topRight : layout.topLeft);
            pixels.insert(pixels.end(),
                          {static_cast<std::uint8_t>(c.r), static_cast<std::uint8_t>(c.g),
                           static_cast<std::uint8_t>(c.b)});
        }
    return pixels;
}

void ExpectQuadrants(const imaging::TIEBitmap& bitmap, const TStoredQuadrants& layout,
                     int tolerance)
{
    // On a size mismatch ASSERT_EQ returns from this function, so the samples never read outside
    // the bitmap.
    ASSERT_EQ(bitmap.Width(), layout.width);
    ASSERT_EQ(bitmap.Height(), layout.height);
    // Each sample sits at a quadrant's centre, away from borders and seams where lossy coding
    // blends colours: at 64 x 32 these are (16, 8), (47, 8), (16, 23) and (47, 23).
    const int qx = layout.width / 4, qy = layout.height / 4;
    const int rx = layout.width - qx - 1, by = layout.height - qy - 1;
    EXPECT_PRED3(Near, PixelAt(bitmap, qx, qy), layout.topLeft, tolerance) << "top left";
    EXPECT_PRED3(Near, PixelAt(bitmap, rx, qy), layout.topRight, tolerance) << "top right";
    EXPECT_PRED3(Near, PixelAt(bitmap, qx, by), layout.bottomLeft, tolerance) << "bottom left";
    EXPECT_PRED3(Near, PixelAt(bitmap, rx, by), layout.bottomRight, tolerance) << "bottom right";
}

} // namespace testsupport
