#include "support/TestPictures.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

namespace testsupport
{

namespace
{

struct TFileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};

void WriteJpeg(const std::filesystem::path& path, int width, int height, int quality,
               const std::vector<std::uint8_t>& rgb, int orientation = 0)
{
    std::unique_ptr<std::FILE, TFileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file)
        throw std::runtime_error("cannot create " + path.string());
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file.get());
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    if (orientation > 0)
    {
        // "Exif\0\0", a little-endian TIFF header and one directory entry: Orientation.
        const std::uint8_t exif[] = {'E', 'x',  'i',  'f', 0,
                                     0,   'I',  'I',  42,  0,
                                     8,   0,    0,    0,   1,
                                     0,   0x12, 0x01, 3,   0,
                                     1,   0,    0,    0,   static_cast<std::uint8_t>(orientation),
                                     0,   0,    0,    0,   0,
                                     0,   0};
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, exif, sizeof exif);
    }
    while (cinfo.next_scanline < cinfo.image_height)
    {
        auto* row =
            const_cast<JSAMPROW>(rgb.data() + static_cast<std::size_t>(cinfo.next_scanline) *
                                                  static_cast<std::size_t>(width) * 3);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
}

} // namespace

void WriteSolidJpeg(const std::filesystem::path& path, int width, int height, TRgb colour)
{
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0; i < rgb.size(); i += 3)
    {
        rgb[i] = colour.r;
        rgb[i + 1] = colour.g;
        rgb[i + 2] = colour.b;
    }
    WriteJpeg(path, width, height, 95, rgb);
}

void WriteSolidJpegWithOrientation(const std::filesystem::path& path, int width, int height,
                                   TRgb colour, int orientation)
{
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    for (std::size_t i = 0; i < rgb.size(); i += 3)
    {
        rgb[i] = colour.r;
        rgb[i + 1] = colour.g;
        rgb[i + 2] = colour.b;
    }
    WriteJpeg(path, width, height, 95, rgb, orientation);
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
            state = state * 1664525u + 1013904223u;
            const int noise = static_cast<int>(state >> 28) - 8;
            const int r = 60 + 150 * x / width + noise;
            const int g = 40 + 170 * y / height + noise;
            const int b = 200 - 120 * (x + y) / (width + height) + ((x / 40 + y / 40) % 2) * 30;
            rgb[i++] = static_cast<std::uint8_t>(std::clamp(r, 0, 255));
            rgb[i++] = static_cast<std::uint8_t>(std::clamp(g, 0, 255));
            rgb[i++] = static_cast<std::uint8_t>(std::clamp(b, 0, 255));
        }
    WriteJpeg(path, width, height, quality, rgb);
}

void WriteSolidPng(const std::filesystem::path& path, int width, int height, TRgb colour,
                   std::uint8_t alpha)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = alpha == 255 ? PNG_FORMAT_RGB : PNG_FORMAT_RGBA;
    const int channels = alpha == 255 ? 3 : 4;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * channels);
    for (std::size_t i = 0; i < pixels.size(); i += static_cast<std::size_t>(channels))
    {
        pixels[i] = colour.r;
        pixels[i + 1] = colour.g;
        pixels[i + 2] = colour.b;
        if (channels == 4)
            pixels[i + 3] = alpha;
    }
    if (!png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr))
        throw std::runtime_error("cannot write " + path.string() + ": " + image.message);
}

void WriteTiff(const std::filesystem::path& path, const std::vector<TTiffPage>& pages)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff)
        throw std::runtime_error("cannot create " + path.string());
    for (const TTiffPage& page : pages)
    {
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(page.width));
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(page.height));
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, static_cast<std::uint32_t>(page.height));
        if (pages.size() > 1)
        {
            TIFFSetField(tiff, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        }
        std::vector<std::uint8_t> row;
        if (page.bilevel)
        {
            TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 1);
            TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 1);
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
            TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
            row.resize(static_cast<std::size_t>((page.width + 7) / 8));
            for (int y = 0; y < page.height; ++y)
            {
                // MINISWHITE: a set bit is black.
                std::fill(row.begin(), row.end(), 0);
                for (int x = 0; x < page.width; ++x)
                    if (y == 0 || y == page.height - 1 || x == 0 || x == page.width - 1)
                        row[static_cast<std::size_t>(x / 8)] |=
                            static_cast<std::uint8_t>(0x80u >> (x % 8));
                if (TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0) < 0)
                    throw std::runtime_error("cannot write " + path.string());
            }
        }
        else
        {
            TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
            TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
            TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
            TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
            row.resize(static_cast<std::size_t>(page.width) * 3);
            for (std::size_t i = 0; i < row.size(); i += 3)
            {
                row[i] = page.colour.r;
                row[i + 1] = page.colour.g;
                row[i + 2] = page.colour.b;
            }
            for (int y = 0; y < page.height; ++y)
                if (TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0) < 0)
                    throw std::runtime_error("cannot write " + path.string());
        }
        TIFFWriteDirectory(tiff);
    }
    TIFFClose(tiff);
}

} // namespace testsupport
