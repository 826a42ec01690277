// Writes the seed corpora of the fuzz targets: small pictures of every kind the library reads
// (written by the codecs' own encoders, as the tests' pictures are), settings and language
// files, Exif blocks and small bitmaps for the encoders.
//     make_seeds OUTPUT_FOLDER SOURCE_FOLDER
// gives OUTPUT_FOLDER/<target>/ for every target.
#include "support/TestPictures.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <magick/api.h>
#include <tiffio.h>
#include <webp/encode.h>

namespace fs = std::filesystem;
using testsupport::TRgb;

namespace
{

// The file is truncated first; a failed open or write throws, and main reports it.
void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// RGBA pixels with a little of everything: colours, a gradient, transparency.
std::vector<std::uint8_t> Rgba(int width, int height)
{
    // Four bytes per pixel in RGBA order; channels wrap as bytes (x = 7 gives red 280 mod 256 =
    // 24), and column 0 is fully transparent.
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rgba.insert(rgba.end(),
                        {static_cast<std::uint8_t>(x * 40), static_cast<std::uint8_t>(y * 50),
                         static_cast<std::uint8_t>(200 - x * 20),
                         static_cast<std::uint8_t>(x == 0 ? 0 : 255)});
    return rgba;
}

// One picture in the GraphicsMagick format named by coder, frames of the given sizes.
void WriteWithMagick(const fs::path& path, const char* coder,
                     std::vector<std::pair<int, int>> sizes)
{
    // One ExceptionInfo serves every GraphicsMagick call here and is destroyed at the end.
    ExceptionInfo exception;
    GetExceptionInfo(&exception);
    Image* list = nullptr;
    for (const auto& [width, height] : sizes)
    {
        const std::vector<std::uint8_t> rgba = Rgba(width, height);
        // "RGBA" with CharPixel reads one byte per channel in Rgba's order.
        Image* image = ConstituteImage(width, height, "RGBA", CharPixel, rgba.data(), &exception);
        if (image == nullptr)
            throw std::runtime_error("GraphicsMagick cannot make a picture");
        AppendImageToList(&list, image);
    }
    list = GetFirstImageInList(list); // appending leaves it at the last
    ImageInfo* info = CloneImageInfo(nullptr);
    // Adjoin writes all frames into one file, which is what makes the GIF and DCX seeds
    // multi-frame.
    info->adjoin = MagickTrue;
    // The "coder:" prefix picks the format whatever the file's extension.
    const std::string target = std::string(coder) + ":" + path.string();
    if (!WriteImages(info, list, target.c_str(), &exception))
        throw std::runtime_error(std::string("GraphicsMagick cannot write ") + coder);
    DestroyImageInfo(info);
    DestroyImageList(list);
    DestroyExceptionInfo(&exception);
}

void WriteWebp(const fs::path& path, int width, int height)
{
    const std::vector<std::uint8_t> rgba = Rgba(width, height);
    std::uint8_t* out = nullptr;
    // Lossless, with a stride of four bytes per pixel; the buffer belongs to libwebp and is
    // released with WebPFree.
    const std::size_t size = WebPEncodeLosslessRGBA(rgba.data(), width, height, width * 4, &out);
    WriteBytes(path, std::vector<std::uint8_t>(out, out + size));
    WebPFree(out);
}

void Pictures(const fs::path& dir)
{
    // Succeeds when the folder already exists, so a rerun overwrites the seeds.
    fs::create_directories(dir);
    testsupport::WriteSolidJpeg(dir / "solid.jpg", 16, 8, {200, 30, 40});
    testsupport::WritePhotoJpeg(dir / "photo.jpg", 24, 16);
    // A nonzero orientation tag gives a seed whose Exif data is not the default.
    testsupport::WriteSolidJpegWithOrientation(dir / "turned.jpg", 16, 8, {10, 200, 40}, 6);
    testsupport::TJpegOptions progressive;
    progressive.progressive = true;
    testsupport::WriteJpeg(dir / "progressive.jpg", 8, 8, 3,
                           std::vector<std::uint8_t>(8 * 8 * 3, 99), progressive);
    testsupport::WriteJpeg(dir / "cmyk.jpg", 8, 8, 4, std::vector<std::uint8_t>(8 * 8 * 4, 60));
    testsupport::WriteSolidPng(dir / "solid.png", 6, 5, {1, 2, 3}, 128);
    testsupport::TPngPicture palette;
    palette.width = 4;
    palette.height = 2;
    palette.colorType = 3; // palette
    // At 2 bits per pixel a row of 4 pixels fits in the one byte each row entry holds.
    palette.bitDepth = 2;
    palette.rows = {0x1B, 0xE4};
    palette.palette = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
    palette.paletteAlpha = {0, 128};
    palette.interlaced = true;
    testsupport::WritePng(dir / "palette.png", palette);
    // Two pages, one solid colour and one bilevel, for multi-page reading.
    testsupport::WriteTiff(dir / "pages.tif", {testsupport::SolidTiffPage(5, 4, {9, 99, 199}),
                                               testsupport::FramedBilevelTiffPage(17, 9)});
    // Two frames of different sizes; the single-size lists give one-frame files.
    WriteWithMagick(dir / "animation.gif", "GIF", {{6, 4}, {3, 3}});
    WriteWithMagick(dir / "picture.bmp", "BMP", {{5, 3}});
    WriteWithMagick(dir / "picture.pcx", "PCX", {{5, 3}});
    WriteWithMagick(dir / "pages.dcx", "DCX", {{5, 3}, {2, 2}});
    WriteWithMagick(dir / "picture.tga", "TGA", {{5, 3}});
    WriteWithMagick(dir / "picture.ppm", "PPM", {{5, 3}});
    WriteWithMagick(dir / "picture.pgm", "PGM", {{5, 3}});
    WriteWithMagick(dir / "picture.pbm", "PBM", {{9, 3}});
    WriteWithMagick(dir / "picture.wbmp", "WBMP", {{9, 3}});
    WriteWebp(dir / "picture.webp", 7, 5);
}

void Settings(const fs::path& dir, const fs::path& source)
{
    fs::create_directories(dir);
    // Copies only .isl and .idx files; a missing folder throws filesystem_error, which main
    // catches as a std::exception.
    for (const auto& entry : fs::directory_iterator(source / "resources" / "Languages"))
        if (entry.path().extension() == ".isl" || entry.path().extension() == ".idx")
            fs::copy_file(entry.path(), dir / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
    // CRLF endings, a comment line and a quoted value, for the INI parser's less common paths.
    std::ofstream(dir / "Options.ini") << "[OPTION]\r\nCop=3\r\nMargin=1.5\r\nLanguage=English\r\n;"
                                          " a comment\r\n[Other]\r\nK='v'\r\n";
    // "[Messages]\nMS_Info=提示\n" in GB18030.
    std::ofstream(dir / "gb18030.isl") << "[Messages]\nMS_Info=\xCC\xE1\xCA\xBE\n";
}

void Exif(const fs::path& dir)
{
    fs::create_directories(dir);
    // Four orientations in both byte orders give eight files, named -ii for little-endian and -mm
    // for big-endian.
    for (int orientation : {1, 3, 6, 8})
        for (bool bigEndian : {false, true})
            WriteBytes(
                dir / ("orientation-" + std::to_string(orientation) + (bigEndian ? "-mm" : "-ii")),
                testsupport::ExifWithOrientation(orientation, bigEndian));
}

// Width (two bytes), the cut byte, then rows.
void Bitmaps(const fs::path& dir, bool fax)
{
    fs::create_directories(dir);
    const int widths[] = {1, 8, 13, 64, 200};
    for (const int width : widths)
    {
        // Width minus one, low byte first, matching the target's 1 + value % 1024; cut 100 is
        // even, so fax seeds use Group 3 2D, and LZW seeds split at total * 100 / 255.
        std::vector<std::uint8_t> bytes = {static_cast<std::uint8_t>(width - 1),
                                           static_cast<std::uint8_t>((width - 1) >> 8), 100};
        // Twelve rows each, packed as the matching target reads them.
        const int rowBytes = fax ? (width + 7) / 8 : width;
        for (int y = 0; y < 12; ++y)
            for (int i = 0; i < rowBytes; ++i)
                bytes.push_back(static_cast<std::uint8_t>(
                    fax ? ((y * 37 + i * 11) % 7 == 0 ? 0xF0 : 0) : (i * y) % 5));
        WriteBytes(dir / ("width-" + std::to_string(width)), bytes);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Exit status 2 for wrong usage and 1 for any failure while writing.
    if (argc != 3)
    {
        std::cerr << "usage: make_seeds OUTPUT_FOLDER SOURCE_FOLDER\n";
        return 2;
    }
    const fs::path out = argv[1];
    try
    {
        // GraphicsMagick must be initialised before WriteWithMagick runs inside Pictures.
        InitializeMagickEx(nullptr, MAGICK_OPT_NO_SIGNAL_HANDER, nullptr);
        // Picture seeds go into one shared "pictures" folder; the other corpora go into folders
        // named after their targets.
        Pictures(out / "pictures");
        Settings(out / "fuzz_settings", argv[2]);
        Exif(out / "fuzz_exif");
        Bitmaps(out / "fuzz_encoder_fax", true);
        Bitmaps(out / "fuzz_encoder_lzw", false);
    }
    catch (const std::exception& error)
    {
        std::cerr << "make_seeds: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
